// A picture file's bytes, read by each platform's own calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file into bytes, which keeps its capacity between calls.
// Only a regular file of at most kMaxPictureBytes is read. Nothing else at
// the path makes the load wait: a FIFO, a device or a socket is opened
// without blocking (or not at all) and refused before any read, as are a
// directory, a symlink loop and a file the program may not read.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes);
