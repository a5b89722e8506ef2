// The Win32 backend's words: the program file's name, Windows' error text, and text between UTF-8 and UTF-16.
#include "windows/win32_names.h"

// Returns the name without folder or extension: "C:\Games\noughts.exe" gives "noughts".
std::wstring programName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A path that doesn't fit is cut off and the buffer's full size returned, so only a length
        // below the size proves the path complete; otherwise the buffer doubles and the call is
        // repeated.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"noughts";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // With no separator, npos + 1 wraps to 0 and the whole path is kept.
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    const size_t dot = name.find_last_of(L'.');
    // A dot in first place is part of the name, so the result doesn't become empty.
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

std::string narrow(const std::wstring& text) {
    // The -1 makes Windows count the terminating null too, so size 1 means empty text and 0 a
    // failure; both return an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

std::wstring widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string lastErrorText(const char* call) {
    // Read first, before another call can overwrite the thread's error code.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = std::string(call) + " failed (error " + std::to_string(code) + ")";
    if (text != nullptr) {
        std::string detail = narrow(text);
        LocalFree(text);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r' || detail.back() == ' '))
            detail.pop_back();
        if (!detail.empty()) reason += ": " + detail;
    }
    return reason;
}
