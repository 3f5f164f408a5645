// The one header through which the saver reaches its platform: Win32,
// the multimedia timer and DirectDraw 7. On Windows these are the real
// headers; elsewhere, our own declarations of the same names.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <ddraw.h>
#include <mmsystem.h>
#else
#include "platform/api/ddraw.h"
#include "platform/api/win32.h"
#endif
