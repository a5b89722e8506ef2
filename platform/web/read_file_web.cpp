// A picture file read in the page: its files are the build's data package,
// which nothing writes while the page runs, so each one is read once with
// POSIX's calls and its bytes (or its refusal) kept for every later load.
// Each read through Emscripten's file system resolves the path and makes each
// call in JavaScript, which cost a setup-screen message more than its drawing.
#include "core/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <map>

#include "core/png.h"

namespace {

struct KeptFile {
    bool ok = false;
    std::vector<uint8_t> bytes;
};

bool readOnce(const std::string& path, std::vector<uint8_t>& bytes) {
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
            ok = part > 0;
            if (ok) got += static_cast<size_t>(part);
        }
    }
    close(file);
    return ok;
}

}  // namespace

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    static std::map<std::string, KeptFile> kept;
    auto found = kept.find(path);
    if (found == kept.end()) {
        KeptFile file;
        file.ok = readOnce(path, file.bytes);
        if (!file.ok) file.bytes.clear();
        found = kept.emplace(path, std::move(file)).first;
    }
    if (!found->second.ok) return false;
    bytes.assign(found->second.bytes.begin(), found->second.bytes.end());
    return true;
}
