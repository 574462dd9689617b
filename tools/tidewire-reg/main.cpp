// tidewire-reg: query, add, delete and export registry keys and values of the prefix's hive, with
// the command line of the platform's reg command. Exit code 0 on success, 1 with a message on
// stderr on failure, as reg has it; 2 for an option of the --name form that it does not know.
#include "platform/base/commandline.h"
#include "tools/tidewire-reg/commands.h"
#include "tools/tidewire-reg/toolerror.h"

#include <cctype>
#include <iostream>
#include <stdexcept>
#include <strings.h>
#include <vector>

using namespace tidewire::reg;

namespace {

constexpr const char* usage =
    "usage: tidewire-reg query KEY [/v NAME | /ve]\n"
    "       tidewire-reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEP] [/d DATA] [/f]\n"
    "       tidewire-reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "       tidewire-reg export KEY FILE [/y]\n"
    "       tidewire-reg --help | --version\n"
    "KEY is ROOT\\path with ROOT one of HKLM, HKCU, HKCR, HKU or their long names.\n"
    "TYPE is REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY, REG_DWORD,\n"
    "REG_QWORD or REG_NONE.\n";

// An unknown option in the common --name form: the exit status 2 of every tool, not reg's 1.
class UnknownOption : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool is(const std::string& arg, const char* option)
{
    return (arg[0] == '/' || arg[0] == '-') && strcasecmp(arg.c_str() + 1, option) == 0;
}

// Whether arg is /X or -X for an X in `allowed` (" V VE ", upper case); case is ignored.
bool isAllowed(const std::string& arg, const std::string& allowed)
{
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    std::string option = arg.substr(1);
    for (char& c : option)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return allowed.find(" " + option + " ") != std::string::npos;
}

// The options after KEY (and FILE); `allowed` lists the ones the command takes.
Options parseOptions(const std::vector<std::string>& args, std::size_t first,
                     const std::string& allowed)
{
    Options options;
    auto take = [&](std::size_t& i) -> std::string {
        if (i + 1 >= args.size())
            throw ToolError("Option " + args[i] + " needs a value");
        return args[++i];
    };
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.starts_with("--"))
            throw UnknownOption(arg);
        if (!isAllowed(arg, allowed))
            throw ToolError("Invalid option or argument \"" + arg + "\"");
        if (is(arg, "v"))
            options.valueName = take(i);
        else if (is(arg, "ve"))
            options.valueName = "";
        else if (is(arg, "va"))
            options.allValues = true;
        else if (is(arg, "t"))
            options.type = take(i);
        else if (is(arg, "d"))
            options.data = take(i);
        else if (is(arg, "s"))
            options.separator = take(i);
        else if (is(arg, "f") || is(arg, "y"))
            options.force = true;
    }
    if (options.valueName && options.allValues)
        throw ToolError("/v, /ve and /va exclude each other");
    return options;
}

void run(const std::vector<std::string>& args)
{
    if (!args.empty() && args[0].starts_with("--"))
        throw UnknownOption(args[0]);
    if (args.size() < 2)
        throw ToolError(std::string("Too few arguments\n") + usage);
    const std::string& command = args[0];
    const KeyName key = parseKeyName(args[1]);
    if (strcasecmp(command.c_str(), "query") == 0)
        runQuery(key, parseOptions(args, 2, " V VE "), std::cout);
    else if (strcasecmp(command.c_str(), "add") == 0)
        runAdd(key, parseOptions(args, 2, " V VE T D S F "));
    else if (strcasecmp(command.c_str(), "delete") == 0)
        runDelete(key, parseOptions(args, 2, " V VE VA F "));
    else if (strcasecmp(command.c_str(), "export") == 0) {
        if (args.size() < 3)
            throw ToolError("export needs a FILE after the key");
        runExport(key, args[2], parseOptions(args, 3, " Y "));
    } else
        throw ToolError("Unknown command \"" + command + "\"\n" + usage);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "tidewire-reg", usage); status >= 0)
        return status;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "/?" || args[0] == "-?")) {
        std::cout << usage;
        return 0;
    }
    try {
        run(args);
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const UnknownOption& error) {
        return tidewire_unknown_option("tidewire-reg", error.what(), usage);
    } catch (const std::exception& error) {
        std::cerr << "tidewire-reg: " << error.what() << '\n';
        return 1;
    }
}
