// The device is opened at the first tone and paused while silent, so an editor that never
// beeps never touches the sound system. The callback runs on SDL's audio thread and reads the
// frequency through an atomic.
#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "hosts/sdl/sdl_state.h"

namespace pc::sdl {

namespace {
constexpr int WantedRate = 48000;     // samples a second
constexpr Uint16 BufferSamples = 1024;
constexpr float Amplitude = 0.15f;    // loud enough to hear, not to hurt

AudioState& A = State().audio;  // the window host's record, its sound part
}  // namespace

static void Fill(void*, Uint8* stream, int len) {
  float* out = reinterpret_cast<float*>(stream);
  int samples = len / static_cast<int>(sizeof(float));
  int hz = A.Hz.load(std::memory_order_relaxed);
  if (hz <= 0 || hz * 2 > A.Rate) {  // silence, or above what the rate can carry
    for (int i = 0; i < samples; i++) out[i] = 0;
    return;
  }
  double step = static_cast<double>(hz) / A.Rate;
  for (int i = 0; i < samples; i++) {
    out[i] = A.Phase < 0.5 ? Amplitude : -Amplitude;
    A.Phase += step;
    if (A.Phase >= 1) A.Phase -= 1;
  }
}

// ALSA's library reports a missing sound card on standard error; here that is no error, so its
// messages are kept from the terminal while the device opens.
static int MuteStderr() {
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
  return saved;
}

static void RestoreStderr(int saved) {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  close(saved);
}

static bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = WantedRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = BufferSamples;
  want.callback = Fill;
  A.DeviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (A.DeviceId == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  A.Rate = have.freq;
  return true;
}

static bool Open() {
  int saved = MuteStderr();
  bool ok = OpenDevice();
  RestoreStderr(saved);
  return ok;
}

void Tone(int hz) {
  A.Hz.store(hz > 0 ? hz : 0, std::memory_order_relaxed);
  if (hz <= 0) {
    if (A.Device == AudioDevice::Open) SDL_PauseAudioDevice(A.DeviceId, 1);
    return;
  }
  if (A.Device == AudioDevice::Closed) A.Device = Open() ? AudioDevice::Open : AudioDevice::Unavailable;
  if (A.Device == AudioDevice::Open) SDL_PauseAudioDevice(A.DeviceId, 0);
}

void CloseAudio() {
  if (A.Device == AudioDevice::Open) {
    SDL_CloseAudioDevice(A.DeviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  A.Device = AudioDevice::Closed;
  A.DeviceId = 0;
  A.Hz.store(0);
}

}  // namespace pc::sdl
