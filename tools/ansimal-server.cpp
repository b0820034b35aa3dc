// ansimal-server: the rooms in which editors draw one picture together. Reads the command line
// and hands over to the server; the manual page ansimal-server(1) says the rest.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "server/server.h"

namespace {
constexpr const char* Usage =
    "usage: ansimal-server --rooms DIR [--listen HOST:PORT] [--cert FILE --key FILE]\n"
    "\n"
    "Keeps rooms in which ansimal editors draw one picture together.\n"
    "  --rooms DIR         the folder of the rooms (one folder each)\n"
    "  --listen HOST:PORT  where to listen; 127.0.0.1:8750 unless given\n"
    "  --cert FILE         a PEM certificate chain: wss:// instead of ws://\n"
    "  --key FILE          its PEM private key\n"
    "  --help              this text\n";
// Exit status for a bad command line; a missing rooms folder or a failed server run gives 1
// instead.
constexpr int UsageError = 2;

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:8750" gives host "::1" and port
// 8750. On false, o is left untouched.
bool ReadListen(const std::string& text, server::Options& o) {
  size_t colon = text.rfind(':');
  // An empty port must be caught here, because strtoul would turn it into 0 with end at the
  // terminator.
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  char* end = nullptr;
  unsigned long port = std::strtoul(text.c_str() + colon + 1, &end, 10);
  // The range test has to precede the cast to 16 bits, which would turn 65536 into 0. Port 0
  // itself is accepted.
  if (*end != '\0' || port > 65535 || host.empty()) return false;
  o.host = host;
  o.port = static_cast<uint16_t>(port);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  server::Options o;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // An option given as the last word lacks its value and so falls through to the usage error.
    bool value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (a == "--rooms" && value) {
      o.rooms = argv[++i];
    } else if (a == "--listen" && value) {
      // The increment happens before the message is printed, so argv[i] there is the rejected
      // text.
      if (!ReadListen(argv[++i], o)) {
        std::fprintf(stderr, "ansimal-server: --listen wants HOST:PORT, not %s\n", argv[i]);
        return UsageError;
      }
    } else if (a == "--cert" && value) {
      o.certFile = argv[++i];
    } else if (a == "--key" && value) {
      o.keyFile = argv[++i];
    } else {
      std::fputs(Usage, stderr);
      return UsageError;
    }
  }
  struct stat st;
  if (o.rooms.empty()) {
    std::fputs(Usage, stderr);
    return UsageError;
  }
  // stat follows symbolic links, so a link to a folder passes.
  if (stat(o.rooms.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "ansimal-server: %s is not a folder\n", o.rooms.c_str());
    return 1;
  }
  std::string reason;
  if (!server::RunServer(o, reason)) {
    std::fprintf(stderr, "ansimal-server: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}
