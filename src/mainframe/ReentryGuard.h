// The busy-flag guard is one of the utilities; the main window's dialogs name
// it from here.
#pragma once

#include "util/ReentryGuard.h"
