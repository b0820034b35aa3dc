// Files the fuzz targets hand to readers that only take paths: a folder of their own, made once
// per process in the temporary folder (tmpfs when there is one, since every input is written)
// and mapped to drive D:, so the DOS layer resolves a short path; removed at exit.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas/canvas.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"

inline std::string& FuzzFolder() {
  static std::string folder;  // host path of the process's own folder
  return folder;
}

// Makes the folder on the first call; maps it to D: (after every machine reset) on each.
inline void FuzzMapFolder() {
  if (FuzzFolder().empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string folder = base + "/ansimal-fuzz-XXXXXX";
    if (!mkdtemp(folder.data())) {
      std::perror(folder.c_str());
      std::abort();
    }
    FuzzFolder() = folder;
    std::atexit([] { std::filesystem::remove_all(FuzzFolder()); });
  }
  pc::DosMapDrive('D', FuzzFolder());
}

// A fresh headless machine with the folder as D: and an empty canvas, for targets that read files.
inline void FuzzStartWithFolder() {
  pc::headless::Start();
  FuzzMapFolder();
  CanvasReset();
}

// Every shown cell holds the filler, so that what a stamp leaves as it was shows.
inline void FuzzFillCanvas(uint8_t ch, uint8_t fore, uint8_t back, uint8_t attrs = NoAttrs) {
  ClearCanvas();
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      CharPlane[x][y] = ch;
      ForePlane[x][y] = fore;
      BackPlane[x][y] = back;
      AttrPlane[x][y] = attrs;
    }
}

inline std::string FuzzHostPath(const char* name) { return FuzzFolder() + "/" + name; }
inline std::string FuzzDosPath(const char* name) { return std::string("D:\\") + name; }

inline void FuzzWriteFile(const std::string& hostPath, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror(hostPath.c_str());
    std::abort();
  }
}
