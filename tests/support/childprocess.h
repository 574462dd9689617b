// A program the tests run as a child process, and waits on it that wake on events (the child's
// end, a write to its output file), never on a timer. Shared by the harnesses that run the real
// programs.
#pragma once

#include "platform/base/filedescriptor.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tidewire::test {

// A fresh temporary folder named after `name`.
std::string makeTempFolder(const char* name);

// Starts `argv[0]` with `argv` and `env`, its standard output and error into `log` (made first,
// so it can be watched at once), no descriptor of the test's inherited, and in `workFolder` when
// not empty. The child's pid.
pid_t startChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& log, const std::string& workFolder = "");

// Waits until child `pid` ends and reaps it: its exit status, 128 + the signal that ended it, or
// -1 at the time-out (the child is then left as it is) or when `pid` is not a child.
int waitForExit(pid_t pid, int timeoutMs);

// Waits until done() holds, checking again after every write to the file at `path` and once child
// `pid` has ended (then it is looked at, not reaped). False when done() does not hold by the
// time-out or by the child's end.
bool waitForFile(const std::string& path, pid_t pid, const std::function<bool()>& done, int timeoutMs);

// The writing end of a command FIFO, made at `path`. Opened for both directions, so lines written
// before the program opens its end wait in the FIFO instead of being refused.
FileDescriptor makeCommandFifo(const std::string& path);
// Writes `line` and a line break to the FIFO.
void writeLine(const FileDescriptor& fifo, const std::string& line);

}  // namespace tidewire::test
