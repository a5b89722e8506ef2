// A picture file read in the page: its files are the build's data package,
// which nothing writes while the page runs, so each one is read once with
// POSIX's calls and its bytes (or its refusal) kept for every later load.
// Each read through Emscripten's file system resolves the path and makes each
// call in JavaScript, which cost a setup-screen message more than its drawing.
#include "core/read_file.h"

#include <map>

#include "posix/regular_file.h"

namespace {

struct KeptFile {
    bool ok = false;
    std::vector<uint8_t> bytes;
};

}  // namespace

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    static std::map<std::string, KeptFile> kept;
    auto found = kept.find(path);
    if (found == kept.end()) {
        KeptFile file;
        file.ok = readRegularFile(path, file.bytes);
        if (!file.ok) file.bytes.clear();
        found = kept.emplace(path, std::move(file)).first;
    }
    if (!found->second.ok) return false;
    bytes.assign(found->second.bytes.begin(), found->second.bytes.end());
    return true;
}
