// Test harness: programs run with posix_spawn, their output through files in a private folder.
#include "tests/regedit/harness.h"

#include "platform/com/runtime.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidewire::test {
namespace {

std::string readWhole(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args)
{
    std::string folder = (std::filesystem::temp_directory_path() / "tidewire-run-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("mkdtemp failed");
    const std::string outFile = folder + "/out", errFile = folder + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramResult result;
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = readWhole(outFile);
        result.err = readWhole(errFile);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

std::string componentLibrary() { return TIDEWIRE_COMPONENT_LIBRARY; }
std::string regsvrProgram() { return TIDEWIRE_REGSVR_PROGRAM; }
std::string regProgram() { return TIDEWIRE_REG_PROGRAM; }

bool registerComponent(bool unregister)
{
    std::vector<std::string> args;
    if (unregister)
        args.push_back("-u");
    args.push_back(componentLibrary());
    const ProgramResult r = runProgram(regsvrProgram(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0;
}

Apartment::Apartment()
{
    EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
}

Apartment::~Apartment()
{
    CoUninitialize();
}

com::ComPtr<IBKRegistryEditor> createEditor(HRESULT& hr)
{
    com::ComPtr<IBKRegistryEditor> editor;
    hr = CoCreateInstance(CLSID_BKRegistryEditor, nullptr,
                          CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                          IID_IBKRegistryEditor, editor.putVoid());
    return editor;
}

}  // namespace tidewire::test
