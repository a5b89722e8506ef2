// A regular file read with POSIX's calls, for Linux and the web page.
#include "posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "core/png.h"

bool readRegularFile(const std::string& path, std::vector<uint8_t>& bytes) {
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat info {};
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<unsigned long long>(info.st_size) <= kMaxPictureBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t part = read(file, bytes.data() + got, bytes.size() - got);
            if (part < 0 && errno == EINTR) continue;
            ok = part > 0;  // a file cut short while it is read is refused
            if (ok) got += static_cast<size_t>(part);
        }
    }
    close(file);
    return ok;
}
