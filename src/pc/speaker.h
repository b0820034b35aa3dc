// The PC speaker: a square tone at a frequency, or silence; and the BIOS's bell on it.
#pragma once

namespace pc {

void SpeakerOn(int hz);
void SpeakerOff();
int SpeakerFrequency();  // 0 when silent

// The bell of the BIOS's teletype output: a short tone, returning when it is over.
void BiosBeep();

}  // namespace pc
