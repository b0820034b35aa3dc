// The window host's state, all of it in one record reached through State(): the window and the
// frames it shows (sdl_video.cpp), time, presents and the frame log (sdl_host.cpp), the tone's
// device (sdl_audio.cpp). Only the window host's own files see it.
#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/scaler.h"
#include "hosts/view_rect.h"
#include "pc/vga.h"

namespace pc::sdl {

// A frame as shown: colour indices of every pixel (screen colours, pointer) and their colours.
struct Frame {
  uint32_t colours[FrameColours];           // 0xRRGGBB of each index
  uint8_t pixels[ScreenHeight][ScreenWidth];  // frame colour indices
};

enum class Path { Surface, Renderer };

// What the frame on show was composed from, so that an unchanged screen costs one compare.
struct Sources {
  uint32_t colours[ScreenColours];          // 0xRRGGBB of each screen colour
  bool pointerVisible;
  int pointerX, pointerY;                   // screen pixels, 0 while hidden
  bool operator==(const Sources&) const = default;
};

struct VideoState {
  SDL_Window* Window = nullptr;
  Path Way = Path::Surface;                 // how frames reach the window
  // Surface path: the layout the scaler was set up for; a change of any redraws everything.
  int SurfaceW = 0, SurfaceH = 0;
  ViewMode ScaledMode = ViewMode::Monitor43;
  bool ScalerReady = false;
  // Renderer path:
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* ScreenTexture = nullptr;     // 640x350, the frame with the pointer
  SDL_Texture* Prescaled = nullptr;         // the whole-factor step of the 4:3 mode
  int PrescaledW = 0, PrescaledH = 0;       // its size in pixels
  bool TargetsWork = false;                 // the renderer can draw into textures
  ViewMode Mode = ViewMode::Monitor43;
  // Fullscreen: a request to SDL is checked against the window's real size once its window
  // manager had time to answer; where none made the window the display's size, the host
  // covers the display with the window itself.
  uint32_t FullscreenCheckAt = 0;           // SDL ticks (ms) of that check; 0 for none
  bool OwnFullscreen = false;               // the window covers the display by the host's resize
  SDL_Rect Windowed{};                      // the window's place and size before fullscreen
  bool Repaint = true;                      // the window must be drawn even if the frame is the same
  Frame Shown{};                            // the frame on show
  Frame Next{};                             // the frame being composed
  Sources ShownSources{};
  uint8_t ShownVram[ScreenHeight][ScreenWidth]{};  // the framebuffer the frame on show came from
  uint64_t ShownWrites = ~uint64_t{0};           // VramWrites when ShownVram was last compared
};

struct HostState {
  bool Running = false;                      // between StartWindowHost and StopWindowHost
  bool StopsAtExit = false;                  // a program that exits (on a signal) closes the window too
  std::chrono::steady_clock::time_point Epoch;  // host time 0
  uint64_t LastPoll = 0;                     // host time of the last look at the event queue
  uint64_t LastLook = 0;                     // retraces started at the last look at the frame
  uint64_t LastPresent = 0;                  // retraces started at the last present
  uint64_t Presents = 0;                     // frames presented so far
  uint64_t PresentStartMicros = 0;           // host time the last present began
  uint64_t PresentDoneMicros = 0;            // host time just after the last present
  uint64_t LastInputMicros = 0;              // host time of the last key, text or button event
  std::string StartDir;                      // where the program was started: screenshots go here
  FILE* FrameLog = nullptr;                  // the file named by ANSIMAL_FRAME_LOG, if any
};

enum class AudioDevice { Closed, Open, Unavailable };

struct AudioState {
  AudioDevice Device = AudioDevice::Closed;
  SDL_AudioDeviceID DeviceId = 0;
  int Rate = 0;                         // samples a second the device granted, once open
  std::atomic<int> Hz{0};               // tone playing, 0 for silence
  double Phase = 0;                     // position in the wave's period, 0..1 (audio thread)
};

struct SdlState {
  VideoState video;
  HostState host;
  AudioState audio;
};

// The one place the window host's state is reached through.
SdlState& State();

}  // namespace pc::sdl
