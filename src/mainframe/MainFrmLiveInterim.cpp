// Interim body of the host's screen sharing, enough for a live meeting to run
// until it is connected.
#include "mainframe/MainFrm.h"

void NMainFrm::ShareScreen(bool) {}
