// A picture file on Linux: read from the disk at every load.
#include "core/read_file.h"

#include "posix/regular_file.h"

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) { return readRegularFile(path, bytes); }
