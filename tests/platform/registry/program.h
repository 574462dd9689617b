// Runs a built program to its end with the given input, collecting its exit code and output.
#pragma once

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

}  // namespace tidewire::test
