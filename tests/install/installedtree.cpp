// Installing into a temporary root, and running the installed programs as a fresh user.
#include "tests/install/installedtree.h"

#include "tests/platform/registry/program.h"
#include "tests/support/childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidewire::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string buildDir()
{
    const char* dir = std::getenv("TIDEWIRE_BUILD_DIR");
    return dir && *dir ? dir : ".";
}

}  // namespace

InstalledTree::InstalledTree(Kind kind) : m_root(makeTempFolder("tidewire-root")), m_home(makeTempFolder("tidewire-home"))
{
    ProgramResult result;
    if (kind == Kind::Staging) {
        result = runProgram("/usr/bin/env", {"cmake", "--install", buildDir(), "--prefix", usr()});
    } else {
        const char* deb = std::getenv("TIDEWIRE_DEB");
        if (!deb || !*deb) {
            m_error = "TIDEWIRE_DEB names no package (scripts/test sets it from scripts/package)";
            return;
        }
        result = runProgram("/usr/bin/dpkg-deb", {"-x", deb, m_root});
    }
    if (result.exitCode != 0)
        m_error = "install failed: " + result.out + result.err;
}

InstalledTree::~InstalledTree()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    std::filesystem::remove_all(m_home, ignored);
}

void becomeFreshUser(const std::string& home)
{
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"TIDEWIRE_PREFIX", "XDG_DATA_HOME", "TIDEWIRE_BUILD_DIR", "LD_LIBRARY_PATH",
                             "TIDEWIRE_TEST_DIALOGS", "TIDEWIRE_TEST_COMMANDS"})
        unsetenv(name);
}

InstalledProgram::InstalledProgram(const std::string& path, const std::vector<std::string>& args)
    : m_folder(makeTempFolder("tidewire-program")), m_commands(makeCommandFifo(m_folder + "/commands"))
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("TIDEWIRE_TEST_BOXES=1");
    env.push_back("TIDEWIRE_TEST_COMMANDS=" + m_folder + "/commands");
    std::vector<std::string> argv {path};
    argv.insert(argv.end(), args.begin(), args.end());
    // Run from "/", so nothing is found by accident in the test's folder.
    m_pid = startChild(argv, env, m_folder + "/output.txt", "/");
}

InstalledProgram::~InstalledProgram()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string InstalledProgram::output() const
{
    std::ifstream in(m_folder + "/output.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool InstalledProgram::waitForOutput(const std::string& text, int timeoutMs) const
{
    return waitForFile(m_folder + "/output.txt", m_pid,
                       [&] { return output().find(text) != std::string::npos; }, timeoutMs);
}

void InstalledProgram::command(unsigned id) const
{
    writeLine(m_commands, std::to_string(id));
}

int InstalledProgram::stop(int timeoutMs)
{
    kill(m_pid, SIGTERM);
    const int status = waitForExit(m_pid, timeoutMs);
    if (status >= 0)
        m_pid = -1;
    return status;
}

}  // namespace tidewire::test
