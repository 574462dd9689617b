// Program runner: stdin, stdout and stderr go through files in a fresh temporary folder, so no
// pipe can fill up and block the program.
#include "tests/platform/registry/program.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace tidewire::test {

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder for one run's files, removed with them afterwards.
class RunFolder {
public:
    RunFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tidewire-run-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~RunFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    void open(int fd, const std::string& path, int flags)
    {
        posix_spawn_file_actions_addopen(&m_actions, fd, path.c_str(), flags, 0600);
    }
    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

}  // namespace

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::string& input)
{
    RunFolder folder;
    std::ofstream(folder.file("in"), std::ios::binary) << input;
    SpawnActions actions;
    actions.open(0, folder.file("in"), O_RDONLY);
    actions.open(1, folder.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
    actions.open(2, folder.file("err"), O_WRONLY | O_CREAT | O_TRUNC);

    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + path);
    int status = 0;
    waitpid(pid, &status, 0);

    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(folder.file("out"));
    result.err = readFile(folder.file("err"));
    return result;
}

}  // namespace tidewire::test
