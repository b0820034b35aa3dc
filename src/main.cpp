// The editor in a window. The command line is read before the window opens, so --help and
// --version answer without a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "files/recovery.h"
#include "joint/joint.h"
#include "joint/protocol.h"
#include "pc/signals.h"
#include "hosts/net/room_link.h"
#include "hosts/sdl/sdl_host.h"

namespace {
constexpr const char* Usage =
    "usage: ansimal [FILE]\n"
    "       ansimal --join ws://HOST:PORT/ROOM [--key KEY] [FILE]\n"
    "\n"
    "The editor for ANSI pictures. FILE, an ANSI screen, is opened once the About box has been\n"
    "clicked away; a FILE that does not exist yet is the name offered at the first save.\n"
    "  --join URL  draw the picture of a room of ansimal-server together with its other\n"
    "              members (wss:// for TLS); the first to join makes the room\n"
    "  --key KEY   the room's key; better in the environment as ANSIMAL_KEY, where other\n"
    "              users of the machine cannot see it in the list of processes\n"
    "  --help      this text\n"
    "  --version   the version\n";
constexpr const char* Version = "ansimal 2.0\n";
// Kept apart from 1, which main returns when the window cannot be opened.
constexpr int UsageError = 2;
}  // namespace

// What the command line asks for: a start file, an answer on stdout, or a usage error, which
// `wrong` then names.
enum class Ask { Run, Help, Version, Wrong };

struct CommandLine {
  // Stays empty when no FILE was given, and is passed on to RunProgram like that.
  std::string file;
  std::string join, key;  // the room's URL and key, "" when drawing alone
  std::string wrong;      // what is wrong with it
};

// Reads from left to right and stops at the first answer or error, so "--help --bogus" prints the
// help while "--bogus --help" is an error. An option given twice keeps its last value.
static Ask ReadCommandLine(int argc, char** argv, CommandLine& line) {
  bool options = true;
  int files = 0;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    bool value = i + 1 < argc;
    if (options && std::strcmp(a, "--") == 0) {
      // Everything after "--" is a file name, so "-- -x.ans" opens a file whose name starts with a
      // dash.
      options = false;
    } else if (options && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) {
      return Ask::Help;
    } else if (options && std::strcmp(a, "--version") == 0) {
      return Ask::Version;
    } else if (options && (std::strcmp(a, "--join") == 0 || std::strcmp(a, "--key") == 0)) {
      // Only --join and --key get here, so the third character tells them apart.
      bool join = a[2] == 'j';
      // The next argument is taken as the value whatever it looks like: "--key --help" makes
      // "--help" the key.
      if (!value) {
        line.wrong = join ? "--join wants a room's URL" : "--key wants the room's key";
        return Ask::Wrong;
      }
      (join ? line.join : line.key) = argv[++i];
    } else if (options && a[0] == '-' && a[1] != '\0') {
      // A lone "-" does not come here; it counts as a FILE.
      line.wrong = std::string("unknown option ") + a;
      return Ask::Wrong;
    } else if (files++ == 0) {
      line.file = a;
    } else {
      line.wrong = std::string("one FILE only, not also ") + a;
      return Ask::Wrong;
    }
  }
  return Ask::Run;
}

// The room's address and key, checked before any window opens; false with the reason printed.
static bool ReadJoin(CommandLine& line, pc::net::RoomUrl& url) {
  // The option wins over the environment, and an empty --key counts as not given.
  if (line.key.empty()) {
    const char* env = std::getenv("ANSIMAL_KEY");
    if (env) line.key = env;
  }
  std::string error;
  if (!pc::net::ParseRoomUrl(line.join, url, error)) {
    std::fprintf(stderr, "ansimal: --join: %s\n", error.c_str());
    return false;
  }
  if (!joint::ValidKey(line.key)) {
    std::fputs("ansimal: a room needs a key (--key KEY or ANSIMAL_KEY): 1 to 200 printable characters "
               "without spaces\n", stderr);
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  CommandLine line;
  switch (ReadCommandLine(argc, argv, line)) {
    case Ask::Help: std::fputs(Usage, stdout); return 0;
    case Ask::Version: std::fputs(Version, stdout); return 0;
    case Ask::Wrong: std::fprintf(stderr, "%s\nansimal: %s\n", Usage, line.wrong.c_str()); return UsageError;
    case Ask::Run: break;
  }
  pc::net::RoomUrl url;
  // A --key without --join has no effect, and an empty URL means drawing alone.
  bool joining = !line.join.empty();
  if (joining && !ReadJoin(line, url)) return UsageError;
  CatchEndSignals();
  // Set before the display-lost handler below can ask for a recovery file.
  UseRecoveryFolder(DefaultRecoveryFolder());
  std::string error;
  if (!pc::StartWindowHost(error)) {
    std::fprintf(stderr, "ansimal: %s\n", error.c_str());
    return 1;
  }
  pc::OnDisplayLost([] { WriteRecoveryNow(); });
  if (joining) {
    // Must come before RunProgram, because the room is joined after start-up from what is stored
    // here.
    joint::JoinAtStart(url.room, line.key);
    // The link is handed a call that wakes the window host, so it starts after the host and is
    // stopped before it.
    pc::net::StartRoomLink(url, pc::WakeWindowHost);
  }
  int code = RunProgram(line.file);
  if (joining) pc::net::StopRoomLink();
  pc::StopWindowHost();
  return code;
}
