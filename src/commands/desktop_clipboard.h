// The desktop's clipboard as plain text: a cut or copied block goes there too, and its text
// can be pasted at the cursor. The block clipboard with colours stays the editor's own.
#pragma once

// The block clipboard's characters as UTF-8 text for the desktop.
void PutBlockOnDesktop();
