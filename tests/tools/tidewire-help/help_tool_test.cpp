// tidewire-help refuses a command line it does not know, with its usage and exit code 2.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

// Runs the tool with args (shell words); its exit code and what it wrote on stderr.
std::pair<int, std::string> run(const std::string& args)
{
    const std::string command = "'" + tidewire::test::builtProgram("tidewire-help") + "' " + args + " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(TidewireHelpTool, UnknownCommandLinesGetTheUsage)
{
    for (const char* args : {"one.chm two.chm", "-h", "--help"}) {
        const auto [code, output] = run(args);
        EXPECT_EQ(code, 2) << args;
        EXPECT_EQ(output, "usage: tidewire-help [FILE.chm[::/TOPIC]]\n") << args;
    }
}

}  // namespace
