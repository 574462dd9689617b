// Program runner: stdin, stdout and stderr go through files in a fresh temporary folder, so no
// pipe can fill up and block the program.
#include "tests/platform/registry/program.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

constexpr int kNoNamespace = 77;

bool writeText(const char* path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    out.close();
    return !out.fail();
}

// In the child: a mount namespace of its own (as root directly, otherwise inside a user
// namespace that maps the caller to root), in which `folder` is bound read-only onto itself.
bool mountReadOnly(const std::string& folder)
{
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny")
            || !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0
        && mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace

std::optional<int> inReadOnlyFolder(const std::string& folder, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        _exit(mountReadOnly(folder) ? body() : kNoNamespace);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        throw std::runtime_error("the read-only child did not exit");
    if (WEXITSTATUS(status) == kNoNamespace)
        return std::nullopt;
    return WEXITSTATUS(status);
}

std::optional<ProgramResult> runProgramWithReadOnlyFolder(const std::string& folder,
                                                          const std::string& path,
                                                          const std::vector<std::string>& args)
{
    const char* script = "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" || exit 77; exec \"$@\"";
    std::vector<std::string> all {"-rm", "sh", "-c", script, folder, path};
    all.insert(all.end(), args.begin(), args.end());
    ProgramResult result = runProgram("/usr/bin/unshare", all);
    if (result.exitCode == kNoNamespace || (result.exitCode == 1 && result.err.find("unshare:") == 0))
        return std::nullopt;
    return result;
}

}  // namespace tidewire::test
