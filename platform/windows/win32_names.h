// The Win32 backend's words: the program file's name and Windows' error text.
#pragma once

#include <string>

#include "windows/windows_api.h"

// The program file's name without folder and extension.
std::wstring programName();

// text in UTF-8.
std::string narrow(const std::wstring& text);

// "<call> failed (error <code>): <Windows' description>" for GetLastError's
// code, on one line.
std::string lastErrorText(const char* call);
