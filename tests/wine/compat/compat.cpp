// The Windows side of the POSIX calls that the tests use and mingw lacks.
#include "sys/resource.h"

#include "windows/windows_api.h"

#include <psapi.h>

int getrusage(int who, struct rusage* usage) {
    if (who != RUSAGE_SELF || usage == nullptr) return -1;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    usage->ru_maxrss = static_cast<long>(counters.PeakWorkingSetSize / 1024);
    return 0;
}
