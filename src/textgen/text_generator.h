// The text generator: choose a font module, preview A to G, type a line of up to 48
// characters and stamp it in big letters at the cursor cell in the current colours.
#pragma once
#include <string>

// fontName (code page 437) is shown after "Vorschau: ".
void TextGeneratorDialog(const std::string& fontName);
