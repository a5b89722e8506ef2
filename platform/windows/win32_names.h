// The Win32 backend's words: the program file's name, Windows' error text, and text between UTF-8 and UTF-16.
#pragma once

#include <string>

#include "windows/windows_api.h"

// The program file's name without folder and extension.
std::wstring programName();

// text in UTF-8.
std::string narrow(const std::wstring& text);

// UTF-8 text in UTF-16, as Windows takes it.
std::wstring widen(const std::string& text);

// "<call> failed (error <code>): <Windows' description>" for GetLastError's
// code, on one line.
std::string lastErrorText(const char* call);
