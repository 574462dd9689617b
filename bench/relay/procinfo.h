// What /proc tells about a relay process: CPU time used (all threads) and resident memory.
#pragma once

#include <sys/types.h>

namespace bench {

// User plus system CPU seconds of the process so far (clock-tick resolution); -1 when unreadable.
double cpuSeconds(pid_t pid);
// Resident set size in KiB; -1 when unreadable.
long rssKiB(pid_t pid);

}  // namespace bench
