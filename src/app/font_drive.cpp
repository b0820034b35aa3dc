// Finds the font folder of an installed or a freshly built editor and maps it as a drive.
#include "app/font_drive.h"

#include <filesystem>
#include <system_error>

#include "pc/dos.h"

namespace fs = std::filesystem;

static bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::string InstalledFontFolder(const std::string& exePath) {
  fs::path installed = fs::path(exePath).parent_path().parent_path() / "share" / "ansimal" / "fonts";
  return IsFolder(installed) ? installed.string() : "";
}

// The kernel's link names the program file itself, whatever link it was started through.
std::string FontFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::string installed = InstalledFontFolder(exe.string());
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
