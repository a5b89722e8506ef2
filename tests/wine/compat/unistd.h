// mingw's <unistd.h> plus mkdtemp, which it lacks, for the tests on Windows.
#pragma once
#pragma GCC system_header  // for #include_next

#include_next <unistd.h>

#include <direct.h>
#include <errno.h>
#include <io.h>
#include <string.h>

// Replaces the trailing XXXXXX of path by a name no file has yet and makes
// that folder; path on success, null on failure.
inline char* mkdtemp(char* path) {
    const size_t length = strlen(path);
    if (length < 6 || strcmp(path + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        memcpy(path + length - 6, "XXXXXX", 6);
        if (_mktemp_s(path, length + 1) != 0) return nullptr;
        if (_mkdir(path) == 0) return path;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}
