// getrusage for the tests on Windows: RUSAGE_SELF's peak resident memory only, in KiB.
#pragma once

#define RUSAGE_SELF 0

struct rusage {
    long ru_maxrss;  // peak working set, KiB
};

// 0 on success, -1 on failure; defined in compat.cpp.
int getrusage(int who, struct rusage* usage);
