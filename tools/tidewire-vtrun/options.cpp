// Command-line parsing of tidewire-vtrun: see options.h.
#include "tools/tidewire-vtrun/options.h"

#include "tools/tidewire-vtrun/recording.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace tidewire::vtrun {

const char* const kUsage =
    "usage: tidewire-vtrun [OPTIONS] -- PROGRAM [ARGS...]\n"
    "       tidewire-vtrun --replay RECORDING [--out DIR]\n"
    "       tidewire-vtrun --help | --version\n"
    "Runs PROGRAM on a pseudo-terminal (TERM=vt220) inside the VT220 emulator, without a display.\n"
    "  --size COLSxROWS    terminal size (default 80x24)\n"
    "  --level LEVEL       vt52, vt100, vt220-7 (default) or vt220-8\n"
    "  --answerback TEXT   the answerback message (^X and \\ooo escapes as in set-up)\n"
    "  --encoding ENC      dec (default: DEC 8-bit sets and C1 controls) or utf-8\n"
    "  --dump              print the screen when the program has ended\n"
    "  --quiet-dump MS     print the screen each time output has been quiet for MS ms\n"
    "  --script FILE       type keys and dump screens as FILE says (see script.h)\n"
    "  --out DIR           write script and replay dumps into DIR (default: print them)\n"
    "  --record FILE       write the program's output, the keys and the dump points to FILE\n"
    "  --replay FILE       replay a recording into the emulator and dump at its dump points\n"
#ifdef TIDEWIRE_VTRUN_WINDOW
    "  --window            show the terminal in a window (needs a display); closes with the program\n"
    "  --stats             with --window: print bytes, seconds and paints when it closes\n"
#endif
    ;

namespace {

bool parseInt(std::string_view text, int& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseSize(std::string_view text, int& cols, int& rows)
{
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && parseInt(text.substr(0, x), cols) &&
           parseInt(text.substr(x + 1), rows) && cols >= 2 && rows >= 2 && cols <= 300 &&
           rows <= 200;
}

// Applies one option that takes a value; false with `error` when the value is wrong.
bool applyValue(Options& o, std::string_view name, std::string_view value, std::string& error)
{
    if (name == "--size") {
        if (parseSize(value, o.setup.cols, o.setup.rows)) return true;
        error = "--size wants COLSxROWS, from 2x2 to 300x200";
    } else if (name == "--level") {
        if (auto level = parseLevel(value)) {
            o.setup.level = *level;
            return true;
        }
        error = "--level wants vt52, vt100, vt220-7 or vt220-8";
    } else if (name == "--encoding") {
        if (auto encoding = parseEncoding(value)) {
            o.setup.encoding = *encoding;
            return true;
        }
        error = "--encoding wants dec or utf-8";
    } else if (name == "--answerback") {
        o.setup.answerback = value;
        return true;
    } else if (name == "--quiet-dump") {
        if (parseInt(value, o.quietDumpMs) && o.quietDumpMs > 0) return true;
        error = "--quiet-dump wants a number of milliseconds";
    } else if (name == "--script") {
        o.scriptFile = value;
        return true;
    } else if (name == "--out") {
        o.outDir = value;
        return true;
    } else if (name == "--record") {
        o.recordFile = value;
        return true;
    } else if (name == "--replay") {
        o.replayFile = value;
        return true;
    } else {
        error = "unknown option " + std::string(name);
    }
    return false;
}

bool checkCombination(const Options& o, std::string& error)
{
    if (!o.replayFile.empty()) {
        if (o.program.empty()) return true;
        error = "--replay takes no program";
        return false;
    }
    if (o.program.empty()) {
        error = "no program given (put it after --)";
        return false;
    }
    if (o.window && (!o.scriptFile.empty() || o.quietDumpMs > 0)) {
        error = "--window takes no --script or --quiet-dump (keys come from the keyboard)";
        return false;
    }
    return true;
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--dump") {
            o.dumpAtEnd = true;
#ifdef TIDEWIRE_VTRUN_WINDOW
        } else if (arg == "--window") {
            o.window = true;
        } else if (arg == "--stats") {
            o.stats = true;
#endif
        } else if (arg.starts_with("--") && i + 1 < argc) {
            if (!applyValue(o, arg, argv[++i], error)) return std::nullopt;
        } else if (arg.starts_with("--")) {
            error = "option " + std::string(arg) + " is unknown or wants a value";
            return std::nullopt;
        } else {
            break;  // the program, without a "--" before it
        }
    }
    for (; i < argc; ++i) o.program.push_back(argv[i]);
    if (!checkCombination(o, error)) return std::nullopt;
    return o;
}

}  // namespace tidewire::vtrun
