// <windows.h> for the Windows files of the platform layer, after our own names that it takes over.
#pragma once

// platform.h declares WM_*, VK_ESCAPE, TRANSPARENT and the like as constants;
// <windows.h> defines macros of the same names with the same values, so our
// declarations must be seen first. Any of our headers may follow this one.
#include "platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
