// The speaker forwards its tone to the host.
#include "platform/speaker.h"

#include "platform/host.h"

namespace pc {

namespace {
int Frequency = 0;  // Hz, 0 when silent
}

void SpeakerOn(int hz) {
  Frequency = hz;
  CurrentHost().Tone(hz);
}

void SpeakerOff() {
  Frequency = 0;
  CurrentHost().Tone(0);
}

int SpeakerFrequency() { return Frequency; }

}  // namespace pc
