// The speaker forwards its tone to the host; the BIOS's bell is a tone it waits out.
#include "pc/speaker.h"

#include "pc/clock.h"
#include "pc/host.h"

namespace pc {

namespace {
constexpr int BellHz = 896;           // the BIOS's timer divisor 1331
constexpr uint32_t BellMillis = 484;  // the BIOS's count of 31/64 second

int Frequency = 0;  // Hz, 0 when silent
}  // namespace

void SpeakerOn(int hz) {
  Frequency = hz;
  CurrentHost().Tone(hz);
}

void SpeakerOff() {
  Frequency = 0;
  CurrentHost().Tone(0);
}

int SpeakerFrequency() { return Frequency; }

// The BIOS returns only when its tone is over; a tone the program had on plays on after it.
void BiosBeep() {
  int before = Frequency;
  SpeakerOn(BellHz);
  DelayMillis(BellMillis);
  if (before != 0) {
    SpeakerOn(before);
  } else {
    SpeakerOff();
  }
}

}  // namespace pc
