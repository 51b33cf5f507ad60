// <windows.h> for the Win32 view. Its MessageBox macro would rename the dialog model's
// MessageBox service, so it goes; the view calls MessageBoxW by name.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef MessageBox
