// The scaling rule of both view modes, as taps: every output column and row takes two screen
// columns (rows) and a weight in 1/256 between them. Square pixels sample the nearest screen
// pixel (weight 0); the 4:3 mode first repeats each pixel by whole factors, then filters that
// linearly down or up to the final size, the way a graphics card's bilinear filter does with
// 8-bit weights, so that every screen row comes out equally thick. Where the columns need no
// filtering (the usual window sizes), a filtered row is one table lookup per pixel.
#include "hosts/scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace pc {

namespace {
constexpr int WeightOne = 256;  // weights are in 1/256

struct Tap {
  int16_t a, b;    // screen column (row) on either side
  int16_t weight;  // share of b, 0..255
};

ViewRect Dest{0, 0, 0, 0};           // output pixels covered by the picture
int OutW = 0, OutH = 0;              // output size
std::vector<Tap> Cols, Rows;         // one per destination column, row
bool ColumnsPlain = true;            // no column filtered: each takes one screen column
int ColumnRepeat = 0;                // each screen column shown this many times in a row, 0 if not whole
uint32_t Colour[FrameColours];       // output pixel of each frame colour index
PixelFormat Format{16, 8, 0, 0};
// Filtered pairs of frame colours, per weight that some row uses: [weight][a][b].
std::vector<uint32_t> Blends;
std::vector<int16_t> BlendSlot;      // per weight: its table in Blends, -1 when none
}  // namespace

// Linear filter of one 8-bit channel in 8-bit fixed point, rounded to nearest.
static int Lerp(int a, int b, int weight) { return (a * (WeightOne - weight) + b * weight + WeightOne / 2) >> 8; }

static uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) {
  return Format.opaque | r << Format.redShift | g << Format.greenShift | b << Format.blueShift;
}

static int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

static uint32_t LerpChannel(uint32_t a, uint32_t b, int shift, int weight) {
  return static_cast<uint32_t>(Lerp(Channel(a, shift), Channel(b, shift), weight));
}

static uint32_t LerpPixel(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  return Pack(LerpChannel(a, b, Format.redShift, weight), LerpChannel(a, b, Format.greenShift, weight),
              LerpChannel(a, b, Format.blueShift, weight));
}

// Nearest: the screen pixel under the centre of output pixel i of n.
static std::vector<Tap> NearestTaps(int n, int size) {
  std::vector<Tap> taps(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    auto s = static_cast<int16_t>((static_cast<int64_t>(2 * i + 1) * size - 1) / (2 * n));
    taps[static_cast<size_t>(i)] = {s, s, 0};
  }
  return taps;
}

// The screen repeated factor times, then filtered linearly to n: the centre of output pixel i
// falls between two repeated pixels; its position in 1/256 of one, rounded to nearest. Before
// the first pixel's centre the first pixel stands alone.
static std::vector<Tap> FilteredTaps(int n, int size, int factor) {
  int64_t repeated = static_cast<int64_t>(size) * factor;
  std::vector<Tap> taps(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    int64_t pos = ((2 * i + 1) * repeated * WeightOne + n - 1) / (2 * n) - WeightOne / 2;
    int64_t left = pos < 0 ? 0 : pos / WeightOne, right = pos < 0 ? 0 : std::min(left + 1, repeated - 1);
    auto a = static_cast<int16_t>(left / factor), b = static_cast<int16_t>(right / factor);
    auto weight = static_cast<int16_t>(a == b || pos < 0 ? 0 : pos % WeightOne);
    taps[static_cast<size_t>(i)] = {a, b, weight};
  }
  return taps;
}

static void BuildBlends() {
  BlendSlot.assign(WeightOne, -1);
  Blends.clear();
  for (const Tap& t : Rows) {
    if (t.weight == 0 || BlendSlot[static_cast<size_t>(t.weight)] >= 0) continue;
    BlendSlot[static_cast<size_t>(t.weight)] = static_cast<int16_t>(Blends.size() / (FrameColours * FrameColours));
    for (int a = 0; a < FrameColours; a++)
      for (int b = 0; b < FrameColours; b++) Blends.push_back(LerpPixel(Colour[a], Colour[b], t.weight));
  }
}

void ScalerSetup(int outW, int outH, ViewMode mode, const uint32_t colours[FrameColours], PixelFormat format) {
  OutW = std::max(outW, 1);
  OutH = std::max(outH, 1);
  Format = format;
  for (int c = 0; c < FrameColours; c++)
    Colour[c] = Pack(colours[c] >> 16 & 0xFF, colours[c] >> 8 & 0xFF, colours[c] & 0xFF);
  ViewLayout layout = LayoutView(OutW, OutH, mode);
  Dest = layout.dest;
  if (mode == ViewMode::Monitor43) {
    Cols = FilteredTaps(Dest.w, ScreenWidth, layout.prescaleX);
    Rows = FilteredTaps(Dest.h, ScreenHeight, layout.prescaleY);
  } else {
    Cols = NearestTaps(Dest.w, ScreenWidth);
    Rows = NearestTaps(Dest.h, ScreenHeight);
  }
  ColumnsPlain = std::all_of(Cols.begin(), Cols.end(), [](const Tap& t) { return t.weight == 0; });
  int factor = Dest.w / ScreenWidth;
  ColumnRepeat = ColumnsPlain && factor * ScreenWidth == Dest.w ? factor : 0;
  for (int i = 0; ColumnRepeat && i < Dest.w; i++)
    if (Cols[static_cast<size_t>(i)].a != i / factor) ColumnRepeat = 0;
  BuildBlends();
}

ViewRect ScalerDest() { return Dest; }

OutputRows OutputRowsShowing(int first, int last) {
  OutputRows rows{Dest.h, -1};
  for (int j = 0; j < Dest.h; j++) {
    const Tap& t = Rows[static_cast<size_t>(j)];
    bool shows = (t.a >= first && t.a <= last) || (t.weight != 0 && t.b >= first && t.b <= last);
    if (!shows) continue;
    rows.first = std::min(rows.first, j);
    rows.last = j;
  }
  return {rows.first + Dest.y, rows.last + Dest.y};
}

// Filtered both ways: the two columns' mix in each of the two rows, rounded to 8 bits, then
// the rows' mix.
static uint32_t FilterBothWays(const uint8_t* rowA, const uint8_t* rowB, const Tap& col, int weight) {
  uint32_t top = LerpPixel(Colour[rowA[col.a]], Colour[rowA[col.b]], col.weight);
  uint32_t bottom = LerpPixel(Colour[rowB[col.a]], Colour[rowB[col.b]], col.weight);
  return LerpPixel(top, bottom, weight);
}

// Screen pixels to output pixels, each value looked up once and stored as often as its column
// repeats: value(c) gives the output pixel of screen column c.
template <typename Value>
static void ColumnsOut(uint32_t* out, Value value) {
  if (ColumnRepeat == 2) {  // the usual window: twice the screen's width
    for (int c = 0; c < ScreenWidth; c++) out[2 * c] = out[2 * c + 1] = value(c);
  } else if (ColumnRepeat) {
    for (int c = 0; c < ScreenWidth; c++) std::fill_n(out + c * ColumnRepeat, ColumnRepeat, value(c));
  } else {
    for (int i = 0; i < Dest.w; i++) out[i] = value(Cols[static_cast<size_t>(i)].a);
  }
}

static void PlainRow(const uint8_t* screenRow, uint32_t* out) {
  ColumnsOut(out, [&](int c) { return Colour[screenRow[c]]; });
}

static void FilteredRow(const uint8_t* rowA, const uint8_t* rowB, int weight, uint32_t* out) {
  const uint32_t* blend = &Blends[static_cast<size_t>(BlendSlot[static_cast<size_t>(weight)]) * FrameColours * FrameColours];
  ColumnsOut(out, [&](int c) { return blend[rowA[c] * FrameColours + rowB[c]]; });
}

void ScaleRows(const uint8_t frame[ScreenHeight][ScreenWidth], uint32_t* out, int pitch, OutputRows rows) {
  int first = std::max(rows.first, Dest.y), last = std::min(rows.last, Dest.y + Dest.h - 1);
  const Tap* previous = nullptr;
  for (int y = first; y <= last; y++) {
    const Tap& t = Rows[static_cast<size_t>(y - Dest.y)];
    uint32_t* line = out + static_cast<ptrdiff_t>(y) * pitch + Dest.x;
    if (previous && previous->a == t.a && previous->b == t.b && previous->weight == t.weight) {
      std::memcpy(line, line - pitch, static_cast<size_t>(Dest.w) * sizeof *line);  // a repeated row
    } else if (ColumnsPlain && t.weight == 0) {
      PlainRow(frame[t.a], line);
    } else if (ColumnsPlain) {
      FilteredRow(frame[t.a], frame[t.b], t.weight, line);
    } else {
      for (int i = 0; i < Dest.w; i++) line[i] = FilterBothWays(frame[t.a], frame[t.b], Cols[static_cast<size_t>(i)], t.weight);
    }
    previous = &t;
  }
}

void FillBorders(uint32_t* out, int pitch) {
  uint32_t black = Pack(0, 0, 0);
  for (int y = 0; y < OutH; y++) {
    uint32_t* line = out + static_cast<ptrdiff_t>(y) * pitch;
    if (y < Dest.y || y >= Dest.y + Dest.h) {
      std::fill(line, line + OutW, black);
      continue;
    }
    std::fill(line, line + Dest.x, black);
    std::fill(line + Dest.x + Dest.w, line + OutW, black);
  }
}

}  // namespace pc
