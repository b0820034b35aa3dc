// Finds the font folder of an installed or a freshly built editor and maps it as a drive.
// Plain POSIX calls rather than std::filesystem, which would be most of the page's download
// for these few lines.
#include "app/font_drive.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos.h"

static bool IsFolder(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder holding a path's last part: "" where it has none.
static std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string InstalledFontFolder(const std::string& exePath) {
  std::string prefix = ParentOf(ParentOf(exePath));
  if (!prefix.empty() && prefix != "/") prefix += '/';
  std::string installed = prefix + "share/ansimal/fonts";
  return IsFolder(installed) ? installed : "";
}

// The kernel's link names the program file itself, whatever link it was started through.
std::string FontFolder() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string installed = InstalledFontFolder(std::string(exe, static_cast<size_t>(n)));
    if (!installed.empty()) return installed;
  }
  if (IsFolder(ANSIMAL_FONT_DIR)) return ANSIMAL_FONT_DIR;
  if (IsFolder(ANSIMAL_SOURCE_FONT_DIR)) return ANSIMAL_SOURCE_FONT_DIR;
  return "";
}

void MapFontDrive() {
  std::string folder = FontFolder();
  if (!folder.empty()) pc::DosMapDrive(FontDrive, folder);
}
