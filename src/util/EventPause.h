// Waiting on the GUI thread without freezing the windows.
#pragma once

// Lets the toolkit handle its events for the time given, in short sleeps.
// GUI thread only.
void PauseWithEvents(int milliseconds);
