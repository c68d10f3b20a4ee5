// The main window's event types are declared with the utilities, below the
// windows that post them.
#pragma once

#include "util/ProgramEvents.h"
