// The picture's tag passes through here only; its owner encodes and decodes it.
#include "canvas/picture_tag.h"

namespace {
TakeTagFn Take = nullptr;  // the owner's encoder, or none
PutTagFn Put = nullptr;    // the owner's decoder, or none
}  // namespace

void UsePictureTag(TakeTagFn take, PutTagFn put) {
  Take = take;
  Put = put;
}

std::string TakePictureTag() { return Take ? Take() : std::string(); }

void PutPictureTag(const std::string& tag) {
  if (Put) Put(tag);
}
