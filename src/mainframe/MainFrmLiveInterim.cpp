// Interim bodies of the host's screen sharing and the meeting audio, enough
// for a live meeting to run until those are connected.
#include "mainframe/MainFrm.h"

void NMainFrm::ShareScreen(bool) {}
void NMainFrm::StartAudioRecording() {}
void NMainFrm::StopAudioRecording() {}
