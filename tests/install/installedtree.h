// An installed Tidewire in a temporary root (the build's cmake --install, or the package
// unpacked), and its programs run from there as a user who never ran Tidewire: a fresh HOME, no
// TIDEWIRE_PREFIX, no XDG_DATA_HOME, no library path.
#pragma once

#include "platform/base/filedescriptor.h"

#include <string>
#include <vector>

namespace tidewire::test {

class InstalledTree {
public:
    enum class Kind { Staging, Package };
    // Installs; check error() afterwards (empty when the tree is there).
    explicit InstalledTree(Kind kind);
    ~InstalledTree();
    InstalledTree(const InstalledTree&) = delete;
    InstalledTree& operator=(const InstalledTree&) = delete;

    const std::string& error() const { return m_error; }
    std::string usr() const { return m_root + "/usr"; }
    std::string bin(const std::string& program) const { return usr() + "/bin/" + program; }
    const std::string& home() const { return m_home; }
    // Where an installed program keeps the user's state.
    std::string userPrefix() const { return m_home + "/.local/share/tidewire"; }

private:
    std::string m_root;
    std::string m_home;
    std::string m_error;
};

// Makes the calling process's environment the fresh user's: HOME, no Tidewire variables.
void becomeFreshUser(const std::string& home);

// A program of the tree running offscreen with the test seams (boxes printed, commands by FIFO).
class InstalledProgram {
public:
    InstalledProgram(const std::string& path, const std::vector<std::string>& args = {});
    ~InstalledProgram();
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

    std::string output() const;
    bool waitForOutput(const std::string& text, int timeoutMs = 60000) const;
    // Routes command `id` as if chosen from the menu; the program prints it once its loop runs.
    void command(unsigned id) const;
    // SIGTERM and the exit status; -1 when it did not end.
    int stop(int timeoutMs = 60000);

private:
    std::string m_folder;
    FileDescriptor m_commands;  // the FIFO the program reads its commands from
    int m_pid = -1;
};

}  // namespace tidewire::test
