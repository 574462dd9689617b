// Runs a built program to its end with the given input, collecting its exit code and output.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidewire::test {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::string& input = "");

// Runs `body` in a child process that sees `folder` as a read-only file system (a read-only bind
// mount in a mount namespace of its own) and returns the child's exit code, body's result.
// Nothing when the machine gives no mount namespace.
std::optional<int> inReadOnlyFolder(const std::string& folder, const std::function<int()>& body);

// The same for a program: run with `folder` read-only (through unshare); nothing when the
// machine gives no mount namespace.
std::optional<ProgramResult> runProgramWithReadOnlyFolder(const std::string& folder,
                                                          const std::string& path,
                                                          const std::vector<std::string>& args);

}  // namespace tidewire::test
