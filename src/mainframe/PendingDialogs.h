// The dialogs that the main window keeps for the whole run: options, profile,
// audio devices and the poll editor.
#pragma once

#include "audio/NMikeCheckDlg.h"
#include "features/NPollDlg.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"
