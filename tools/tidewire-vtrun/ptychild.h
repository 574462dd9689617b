// A program running on a new pseudo-terminal (forkpty) with TERM=vt220, owned by this object:
// the master side is non-blocking; destruction hangs the line up and reaps the child (killing it
// if it does not go within a second).
#pragma once

#include "platform/base/filedescriptor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tidewire::vtrun {

class PtyChild {
public:
    // Starts argv[0] (looked up in PATH) with its arguments; nullptr and `error` on failure.
    static std::unique_ptr<PtyChild> start(const std::vector<std::string>& argv, int cols,
                                           int rows, std::string& error);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    int fd() const { return m_master.get(); }

    enum class ReadResult { Data, Nothing, Ended };
    // Appends what the program wrote to `out`; Ended once the program closed the terminal.
    ReadResult read(std::string& out);
    // Writes as much of `bytes` as the line takes now and removes it from the front.
    void write(std::string& bytes);
    void resize(int cols, int rows);
    // The exit status once the program ended (after read() said Ended); waits for it.
    std::optional<int> waitExit();

private:
    PtyChild(int master, pid_t pid) : m_master(master), m_pid(pid) {}

    FileDescriptor m_master;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

}  // namespace tidewire::vtrun
