// Parses the command line of tidewire-devsim into Options, with a clear message for bad input.
#include "tools/tidewire-devsim/options.h"

#include <charconv>
#include <cstring>

namespace devsim {

const char* const kUsage =
    "usage: tidewire-devsim [--com COMn] [--prefix DIR]\n"
    "       tidewire-devsim --help | --version\n"
    "       tidewire-devsim --load [--pattern seq|file:PATH] [--rate BYTES_PER_S|max] [--bytes N]\n"
    "                       [--com COMn] [--prefix DIR]\n"
    "A simulated serial device on a pseudo-terminal, linked as COMn in the prefix.\n"
    "Without --load it shows a VT220 screen (redrawn on 0x17) and what it receives.\n"
    "With --load it sends the pattern: seq is 01 02 ... FF repeated (no 00, which the relay strips).\n";

namespace {

bool parseCount(const std::string& text, std::uint64_t& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool validCom(const std::string& name)
{
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return false;
    std::uint64_t n = 0;
    return parseCount(name.substr(3), n) && n >= 1 && name[3] != '0';
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() -> std::string { return hasValue ? argv[++i] : std::string(); };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        } else if (arg == "--load") {
            o.load = true;
        } else if (arg == "--com" || arg == "--prefix" || arg == "--pattern" || arg == "--rate"
                   || arg == "--bytes") {
            if (!hasValue) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const std::string v = value();
            if (arg == "--com") {
                if (!validCom(v)) {
                    error = "not a COM port name: '" + v + "' (COM1, COM2, ...)";
                    return std::nullopt;
                }
                o.com = v;
            } else if (arg == "--prefix") {
                o.prefix = v;
            } else if (arg == "--pattern") {
                if (v != "seq" && (v.compare(0, 5, "file:") != 0 || v.size() == 5)) {
                    error = "unknown pattern '" + v + "' (seq or file:PATH)";
                    return std::nullopt;
                }
                o.pattern = v;
            } else if (arg == "--rate") {
                if (v != "max" && (!parseCount(v, o.rate) || o.rate == 0)) {
                    error = "not a rate: '" + v + "' (bytes per second above 0, or max)";
                    return std::nullopt;
                }
                if (v == "max")
                    o.rate = 0;
            } else if (!parseCount(v, o.bytes)) {
                error = "not a byte count: '" + v + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace devsim
