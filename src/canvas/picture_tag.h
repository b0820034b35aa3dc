// What belongs to the picture beside its cells but is kept by the layers above the canvas (the
// name it was read from or saved to, its SAUCE record): they hand it over as bytes, so that an
// undo step and the recovery copy carry it with the cells.
#pragma once
#include <string>

using TakeTagFn = std::string (*)();
using PutTagFn = void (*)(const std::string&);

// The owner's two functions; until one is given, the tag is "" and putting it does nothing.
void UsePictureTag(TakeTagFn take, PutTagFn put);
std::string TakePictureTag();
void PutPictureTag(const std::string& tag);
