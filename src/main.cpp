// The editor in a window. The command line is read before the window opens, so --help and
// --version answer without a display.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "files/recovery.h"
#include "pc/signals.h"
#include "hosts/sdl/sdl_host.h"

namespace {
constexpr const char* Usage =
    "usage: ansimal [FILE]\n"
    "\n"
    "The editor for ANSI pictures. FILE, an ANSI screen, is opened once the About box has been\n"
    "clicked away; a FILE that does not exist yet is the name offered at the first save.\n"
    "  --help     this text\n"
    "  --version  the version\n";
constexpr const char* Version = "ansimal 2.0\n";
constexpr int UsageError = 2;
}  // namespace

// What the command line asks for: a start file, an answer on stdout, or a usage error, which
// `wrong` then names.
enum class Ask { Run, Help, Version, Wrong };

static Ask ReadCommandLine(int argc, char** argv, std::string& file, std::string& wrong) {
  bool options = true;
  int files = 0;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (options && std::strcmp(a, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) {
      return Ask::Help;
    } else if (options && std::strcmp(a, "--version") == 0) {
      return Ask::Version;
    } else if (options && a[0] == '-' && a[1] != '\0') {
      wrong = std::string("unknown option ") + a;
      return Ask::Wrong;
    } else if (files++ == 0) {
      file = a;
    } else {
      wrong = std::string("one FILE only, not also ") + a;
      return Ask::Wrong;
    }
  }
  return Ask::Run;
}

int main(int argc, char** argv) {
  std::string file, wrong;
  switch (ReadCommandLine(argc, argv, file, wrong)) {
    case Ask::Help: std::fputs(Usage, stdout); return 0;
    case Ask::Version: std::fputs(Version, stdout); return 0;
    case Ask::Wrong: std::fprintf(stderr, "%s\nansimal: %s\n", Usage, wrong.c_str()); return UsageError;
    case Ask::Run: break;
  }
  CatchEndSignals();
  UseRecoveryFolder(DefaultRecoveryFolder());
  std::string error;
  if (!pc::StartWindowHost(error)) {
    std::fprintf(stderr, "ansimal: %s\n", error.c_str());
    return 1;
  }
  pc::OnDisplayLost([] { WriteRecoveryNow(); });
  int code = RunProgram(file);
  pc::StopWindowHost();
  return code;
}
