// The window host measured for real (needs a display; bench/idle.sh starts Xvfb): the CPU an
// idle program costs, and the time from a key press sent through the X server (XTest) to the
// present of the frame that echoes it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "echo_demo.h"
#include "pc/host.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_stats.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double IdleSeconds = 3.0;
constexpr int LatencyKeys = 40;
constexpr int MinGapMs = 30, MaxGapMs = 90;  // between key presses, random so the retrace phase varies
constexpr double KeyTimeoutSeconds = 30.0;

Clock::time_point StopAt;  // when the echo program under measurement ends
bool TimeUp() { return Clock::now() >= StopAt; }

double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);  // every thread, SDL's included
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

bool StartOrSkip(benchmark::State& state) {
  std::string error;
  if (pc::StartWindowHost(error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

void BM_WindowIdleCpu(benchmark::State& state) {
  if (!StartOrSkip(state)) return;
  double cpu = 0, wall = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    EchoReset();
    StopAt = Clock::now() + std::chrono::milliseconds(300);
    RunEcho(TimeUp);  // the first frames are shown before the idle part is measured
    uint64_t framesBefore = pc::sdl::FramesPresented();
    double cpuBefore = CpuSeconds();
    auto start = Clock::now();
    StopAt = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(IdleSeconds));
    RunEcho(TimeUp);
    wall = std::chrono::duration<double>(Clock::now() - start).count();
    cpu = CpuSeconds() - cpuBefore;
    frames = pc::sdl::FramesPresented() - framesBefore;
  }
  pc::StopWindowHost();
  state.counters["cpu_percent"] = 100 * cpu / wall;
  state.counters["frames_presented"] = static_cast<double>(frames);
}
BENCHMARK(BM_WindowIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- Key presses through the X server ---

// The few Xlib and XTest calls, loaded at run time so the build needs neither library.
struct XTest {
  void* x11 = nullptr;
  void* xtst = nullptr;
  void* display = nullptr;
  void* (*openDisplay)(const char*);
  int (*closeDisplay)(void*);
  unsigned char (*keysymToKeycode)(void*, unsigned long);
  int (*flush)(void*);
  int (*defaultScreen)(void*);
  int (*displayWidth)(void*, int);
  int (*displayHeight)(void*, int);
  int (*fakeKey)(void*, unsigned, int, unsigned long);
  int (*fakeMotion)(void*, int, int, int, unsigned long);
};

template <typename F>
bool Load(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

bool OpenXTest(XTest& x) {
  x.x11 = dlopen("libX11.so.6", RTLD_NOW);
  x.xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!x.x11 || !x.xtst) return false;
  bool ok = Load(x.x11, "XOpenDisplay", x.openDisplay) && Load(x.x11, "XCloseDisplay", x.closeDisplay) &&
            Load(x.x11, "XKeysymToKeycode", x.keysymToKeycode) && Load(x.x11, "XFlush", x.flush) &&
            Load(x.x11, "XDefaultScreen", x.defaultScreen) &&
            Load(x.x11, "XDisplayWidth", x.displayWidth) &&
            Load(x.x11, "XDisplayHeight", x.displayHeight) &&
            Load(x.xtst, "XTestFakeKeyEvent", x.fakeKey) &&
            Load(x.xtst, "XTestFakeMotionEvent", x.fakeMotion);
  if (ok) x.display = x.openDisplay(nullptr);
  return ok && x.display;
}

void CloseXTest(XTest& x) {
  if (x.display) x.closeDisplay(x.display);
  if (x.xtst) dlclose(x.xtst);
  if (x.x11) dlclose(x.x11);
}

std::atomic<uint64_t> SentAt{0};    // host time a key was sent, 0 once its echo was shown
std::atomic<bool> Sending{false};   // the sender thread is still at work
struct Latency {
  double toScreen;   // ms from the key press to the end of the present that shows its echo
  double toPresent;  // ms to the start of that present: what the program and the host take
};
std::vector<Latency> Latencies;
uint64_t EchoesSeen = 0;            // keystrokes echoed when last looked
uint64_t PresentsAtEcho = 0;        // frames presented when the newest echo was drawn
bool AwaitingPresent = false;       // an echo is drawn, its frame not yet presented

// Sends key presses one at a time, each after the last one's echo reached the screen.
void Sender(XTest* x) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> gap(MinGapMs, MaxGapMs);
  int screen = x->defaultScreen(x->display);
  // The window is centred; without a window manager the focus follows the pointer.
  x->fakeMotion(x->display, screen, x->displayWidth(x->display, screen) / 2,
                x->displayHeight(x->display, screen) / 2, 0);
  x->flush(x->display);
  unsigned keycode = x->keysymToKeycode(x->display, 'a');
  for (int i = 0; i < LatencyKeys && Sending; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
    SentAt = pc::CurrentHost().Now();
    x->fakeKey(x->display, keycode, 1, 0);
    x->fakeKey(x->display, keycode, 0, 0);
    x->flush(x->display);
    while (SentAt != 0 && Sending) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Sending = false;
}

// The echo program's stop check, also the observer: a new echo, then the present after it.
bool AllKeysSeen() {
  if (EchoedKeys() != EchoesSeen) {
    EchoesSeen = EchoedKeys();
    PresentsAtEcho = pc::sdl::FramesPresented();
    AwaitingPresent = true;
  }
  if (AwaitingPresent && pc::sdl::FramesPresented() > PresentsAtEcho) {
    AwaitingPresent = false;
    uint64_t sent = SentAt.exchange(0);
    if (sent)
      Latencies.push_back({(pc::sdl::LastPresentMicros() - sent) / 1000.0,
                           (static_cast<double>(pc::sdl::LastPresentStartMicros()) - sent) / 1000.0});
  }
  return !Sending || TimeUp();
}

void BM_WindowKeyToScreen(benchmark::State& state) {
  XTest x;
  if (!OpenXTest(x)) {
    CloseXTest(x);
    state.SkipWithError("no XTest (libX11.so.6, libXtst.so.6 and a display are needed)");
    return;
  }
  if (!StartOrSkip(state)) {
    CloseXTest(x);
    return;
  }
  for (auto _ : state) {
    EchoReset();
    Latencies.clear();
    EchoesSeen = 0;
    AwaitingPresent = false;
    SentAt = 0;
    Sending = true;
    StopAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(KeyTimeoutSeconds));
    std::thread sender(Sender, &x);
    RunEcho(AllKeysSeen);
    Sending = false;
    sender.join();
  }
  pc::StopWindowHost();
  CloseXTest(x);
  if (Latencies.empty()) {
    state.SkipWithError("no key reached the window");
    return;
  }
  auto stats = [&](const char* name, double Latency::*field) {
    std::vector<double> v;
    for (const Latency& l : Latencies) v.push_back(l.*field);
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    std::string n = name;
    state.counters[n + "_median_ms"] = v[v.size() / 2];
    state.counters[n + "_mean_ms"] = sum / static_cast<double>(v.size());
    state.counters[n + "_max_ms"] = v.back();
  };
  state.counters["keys"] = static_cast<double>(Latencies.size());
  stats("screen", &Latency::toScreen);
  stats("present", &Latency::toPresent);
}
BENCHMARK(BM_WindowKeyToScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
