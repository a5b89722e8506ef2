// A picture file read with Windows' calls.
#include "core/read_file.h"

#include <algorithm>
#include <cstddef>

#include "core/png.h"
#include "windows/windows_api.h"  // after our headers: its macros take over some of their names

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open at all.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileSizeEx(file, &size) &&
              size.QuadPart >= 0 && static_cast<unsigned long long>(size.QuadPart) <= kMaxPictureBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t got = 0;
        while (ok && got < bytes.size()) {
            DWORD part = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - got, 1u << 30));
            ok = ReadFile(file, bytes.data() + got, want, &part, nullptr) && part > 0;
            got += part;
        }
    }
    CloseHandle(file);
    return ok;
}
