// Every built program and tool answers --help and --version and refuses an unknown option, before
// it opens a port, a socket or a window: run without a display, in a fresh prefix that stays empty.
#include "tests/platform/registry/program.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <strings.h>

namespace tidewire::test {
namespace {

std::vector<std::string> builtPrograms()
{
    std::istringstream names(TIDEWIRE_BUILT_PROGRAMS);
    std::vector<std::string> programs;
    for (std::string name; names >> name;)
        programs.push_back(name);
    return programs;
}

struct Call {
    const char* label;
    std::vector<std::string> args;
    int exitCode;
    // What standard output starts with (case ignored) and what standard error holds; for
    // "NAME", the program's name.
    std::string outStart;
    std::string errPart;
};

const Call kCalls[] = {
    {"Help", {"--help"}, 0, "usage:", ""},
    {"ShortHelp", {"-h"}, 0, "usage:", ""},
    {"Version", {"--version"}, 0, "NAME " TIDEWIRE_EXPECTED_VERSION "\n", ""},
    {"UnknownOption", {"--no-such-option"}, 2, "", "--no-such-option"},
    {"UnknownOptionBeforeHelp", {"--no-such-option", "--help"}, 2, "", "--no-such-option"},
};

class StandardOptions : public ::testing::TestWithParam<std::string> {
protected:
    StandardOptions()
    {
        // No display: a program that made a window before answering would fail here.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "no-such-platform", 1);
    }
    TempPrefix prefix;
};

std::string named(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("NAME");
    return at == std::string::npos ? text : text.substr(0, at) + name + text.substr(at + 4);
}

TEST_P(StandardOptions, AreAnsweredBeforeTheProgramStarts)
{
    const std::string& name = GetParam();
    for (const Call& call : kCalls) {
        SCOPED_TRACE(call.label);
        const ProgramResult result = runProgram(builtProgram(name), call.args);
        EXPECT_EQ(result.exitCode, call.exitCode) << result.err;
        const std::string outStart = named(call.outStart, name);
        EXPECT_EQ(strncasecmp(result.out.c_str(), outStart.c_str(), outStart.size()), 0) << result.out;
        if (call.errPart.empty())
            EXPECT_EQ(result.err, "");
        else
            EXPECT_NE(result.err.find(call.errPart), std::string::npos) << result.err;
        if (call.exitCode == 2) {
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err.find("usage:"), std::string::npos) << result.err;
        }
        EXPECT_TRUE(std::filesystem::is_empty(prefix.path())) << "it wrote into the prefix";
    }
}

INSTANTIATE_TEST_SUITE_P(Built, StandardOptions, ::testing::ValuesIn(builtPrograms()),
                         [](const auto& info) {
                             std::string label = info.param;
                             for (char& c : label)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return label;
                         });

// The programs' own command lines beside the standard options.
struct ProgramCall {
    const char* label;
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    const char* errPart;
};

TEST(ProgramCommandLines, AreRefusedWithTheirReason)
{
    setenv("QT_QPA_PLATFORM", "no-such-platform", 1);
    TempPrefix prefix;
    const ProgramCall calls[] = {
        {"ServerTakesNoArguments", "BKVT100Serv", {"COM1"}, 2, "BKVT100Serv: takes no arguments"},
        {"ClientTakesOneHost", "BKVT100", {"one", "two"}, 2, "BKVT100: one HOST at most"},
        {"ClientOptionIsNoHost", "BKVT100", {"-x"}, 2, "BKVT100: unknown option -x"},
        {"RegOptionAfterTheKey", "tidewire-reg", {"query", "HKCU", "--all"}, 2, "tidewire-reg: unknown option --all"},
        {"RegsvrOptionAfterTheLibrary", "tidewire-regsvr", {"libx.so", "-q"}, 2, "tidewire-regsvr: unknown option -q"},
        {"HelpViewerOption", "tidewire-help", {"--topic"}, 2, "tidewire-help: unknown option --topic"},
    };
    for (const ProgramCall& call : calls) {
        SCOPED_TRACE(call.label);
        const ProgramResult result = runProgram(builtProgram(call.program), call.args);
        EXPECT_EQ(result.exitCode, call.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind(call.errPart, 0), 0u) << result.err;
        EXPECT_TRUE(std::filesystem::is_empty(prefix.path())) << "it wrote into the prefix";
    }
}

}  // namespace
}  // namespace tidewire::test
