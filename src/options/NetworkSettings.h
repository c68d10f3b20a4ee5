// The network-settings operation of the options dialog's proxy button: shows
// the "Network" dialog with the stored proxy settings and, on OK, applies and
// stores the new ones.
#pragma once

// Returns true when the user confirmed with OK. GUI thread.
bool RunNetworkSettingsDialog();
