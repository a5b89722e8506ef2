// A regular file's bytes, read with POSIX's calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the file at path into bytes, by readFile's rules (core/read_file.h):
// a regular file of at most kMaxPictureBytes, opened without blocking, and
// refused whole if it is cut short while it is read.
bool readRegularFile(const std::string& path, std::vector<uint8_t>& bytes);
