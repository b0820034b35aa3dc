// Test pictures for the benchmarks, drawn into the canvas planes: varied enough that renderers
// meet both long runs of one colour and a colour code in front of every cell.
#pragma once

struct Picture {
  const char* name;
  void (*draw)();
};

// noise (every cell its own colours), shades (block gradients), text (lines of prose),
// boxes (nested frames of box-drawing characters).
extern const Picture Pictures[];
extern const int PictureCount;

// Writes every picture with the editor's ANSI writer as DIR/NAME.ans; false on a write error.
bool WritePictures(const char* dir);
