// The real tidewire-help program: its window comes up showing the topic it was given (or the
// viewer's message for what it cannot show), and a command line it does not know gets its usage
// and exit code 2.
#include "tests/platform/registry/program.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace {

using tidewire::test::builtProgram;

// Runs the tool with args (shell words); its exit code and what it wrote on stderr.
std::pair<int, std::string> run(const std::string& args)
{
    const std::string command = "'" + builtProgram("tidewire-help") + "' " + args + " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// --help and --version answer as every program's do (tests/tools/commandline).
TEST(TidewireHelpTool, UnknownCommandLinesGetTheUsage)
{
    for (const char* args : {"one.chm two.chm"}) {
        const auto [code, output] = run(args);
        EXPECT_EQ(code, 2) << args;
        EXPECT_EQ(output, "usage: tidewire-help [FILE.chm[::/TOPIC]]\n") << args;
    }
}

TEST(TidewireHelpTool, TheWindowComesUpShowingTheTopic)
{
    setenv("TIDEWIRE_TEST_HELP", "1", 1);
    tidewire::test::TempPrefix folder;
    const std::string garbage = folder.file("garbage.chm");
    std::ofstream(garbage) << "definitely not an ITSF file\n";
    const std::string help = builtProgram("Tidewire Help.chm");
    const struct {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{}, "\"Tidewire Help\" shows \"Introducing Tidewire\""},  // the file beside the tool
        {{help}, "\"Tidewire Help\" shows \"Introducing Tidewire\""},
        {{help + "::/Client.htm"}, "\"Tidewire Help\" shows \"The client and KeyGuard\""},
        {{help + "::/No Such Topic.htm"}, "\"Tidewire Help\" shows \"Topic not found\""},
        {{folder.file("none.chm")},
         "\"HTML Help\" shows \"Cannot open the help file \"" + folder.file("none.chm") + "\": No such file or directory.\""},
        {{garbage + "::/Client.htm"}, "\"HTML Help\" shows \"\"" + garbage + "\" is not a compiled help file.\""},
    };
    for (const auto& c : cases) {
        const std::string given = c.args.empty() ? "(no argument)" : c.args[0];
        const tidewire::test::ProgramResult result = tidewire::test::runProgram(builtProgram("tidewire-help"), c.args);
        EXPECT_EQ(result.exitCode, 0) << given << "\n" << result.err;
        EXPECT_NE(result.err.find("tidewire-help: " + c.shown + "\n"), std::string::npos) << given << "\n" << result.err;
    }
    unsetenv("TIDEWIRE_TEST_HELP");
}

}  // namespace
