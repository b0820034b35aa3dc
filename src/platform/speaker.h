// The PC speaker: a square tone at a frequency, or silence.
#pragma once

namespace pc {

void SpeakerOn(int hz);
void SpeakerOff();
int SpeakerFrequency();  // 0 when silent

}  // namespace pc
