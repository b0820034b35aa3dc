// The FIGlet converter on arbitrary .flf bytes: the input is written to a file and converted;
// a refused font must say why, a converted module must give its glyphs to the
// stamping code as any module does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "canvas/canvas.h"
#include "fuzz_files.h"
#include "platform/dos.h"
#include "platform/headless/headless.h"
#include "textgen/figlet.h"
#include "textgen/font_module.h"

namespace {

constexpr uint8_t StampedCodes[] = {'A', 0xE1};  // a required one and the last German one

constexpr char FontName[] = "FONT.FLF", ModuleName[] = "FONT.CHR";  // rewritten for every input

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pc::headless::Start();
  FuzzMapFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile(FuzzHostPath(FontName), data, size);
  std::string error;
  if (!ConvertFigletFile(FuzzHostPath(FontName), FuzzHostPath(ModuleName), error)) {
    Check(!error.empty());
    return 0;
  }
  Check(error.empty());
  ClearCanvas();
  FontModuleReset();
  FontPath = FuzzDosPath(ModuleName);
  for (uint8_t code : StampedCodes) Check(PutGlyph(code, TextGenX, 0, CanvasCols, ShownRows, GlyphStamp) == pc::DosOk);
  return 0;
}
