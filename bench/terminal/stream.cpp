// vtbench-stream [--utf-8] MEGABYTES [SEED]: writes a deterministic host stream for terminal
// benchmarks to standard output: mixed text (scrolling), SGR attributes, cursor positioning,
// erases, scrolling regions with index and reverse index, tabs, and DEC line drawing, as a
// full-screen program and a busy log would send them. With --utf-8 half the log lines also carry
// UTF-8 text (status bullets, check marks, accented, Greek and CJK words), still mostly ASCII.
// Same arguments, same bytes, on every machine.
#include "platform/base/commandline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// xorshift64*: small, fast, and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed ? seed : 1) {}
    std::uint32_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return std::uint32_t((m_state * 0x2545F4914F6CDD1DULL) >> 32);
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint64_t m_state;
};

constexpr const char* kWords[] = {
    "serial", "console", "relay", "port", "baud", "parity", "client", "server", "terminal",
    "cursor", "screen", "buffer", "device", "line", "status", "ready", "error", "0x3F2A",
    "19200", "OK", "login:", "root", "/var/log/messages", "eth0", "link", "up", "down",
};

void words(std::string& out, Random& rng, int maxChars)
{
    int used = 0;
    while (true) {
        const char* w = kWords[rng.below(int(std::size(kWords)))];
        const int len = int(std::char_traits<char>::length(w));
        if (used + len + 1 > maxChars) break;
        if (used) out += ' ';
        out += w;
        used += len + 1;
    }
}

void sgr(std::string& out, Random& rng)
{
    static constexpr const char* kSgr[] = {"0", "1", "4", "5", "7", "1;4", "0;7", "1;5;7", "22",
                                           "24", "27"};
    out += "\x1b[";
    out += kSgr[rng.below(int(std::size(kSgr)))];
    out += 'm';
}

// UTF-8 text as a modern device's log has it. Their bytes hold no 8-bit control that starts a
// string or a sequence, so a terminal reading them as DEC 8-bit shows garbage but keeps going.
constexpr const char* kUtf8Texts[] = {
    "[  \u25CF  ] ", "\u2713 ", "\u2717 ", "caf\u00E9 ", "Z\u00FCrich ", "\u03B1\u03B2\u03B3 ",
    "\u65E5\u672C ", "\u2500\u2500 ", "na\u00EFve ",
};

void logLines(std::string& out, Random& rng, bool utf8)
{
    const int lines = 1 + rng.below(20);
    for (int i = 0; i < lines; ++i) {
        if (utf8 && rng.below(2) == 0) out += kUtf8Texts[rng.below(int(std::size(kUtf8Texts)))];
        if (rng.below(3) == 0) sgr(out, rng);
        words(out, rng, 10 + rng.below(70));
        if (rng.below(4) == 0) out += "\x1b[0m";
        if (rng.below(6) == 0) out += "\t[done]";
        out += "\r\n";
    }
}

void fullScreenUpdate(std::string& out, Random& rng)
{
    const int fields = 5 + rng.below(20);
    for (int i = 0; i < fields; ++i) {
        out += "\x1b[" + std::to_string(1 + rng.below(24)) + ';' + std::to_string(1 + rng.below(60)) + 'H';
        if (rng.below(2)) sgr(out, rng);
        words(out, rng, 5 + rng.below(20));
        if (rng.below(5) == 0) out += "\x1b[K";
    }
    out += "\x1b[0m";
}

void scrollRegion(std::string& out, Random& rng)
{
    const int top = 2 + rng.below(8);
    const int bottom = top + 5 + rng.below(24 - top - 5);
    out += "\x1b[" + std::to_string(top) + ';' + std::to_string(bottom) + 'r';
    out += "\x1b[" + std::to_string(bottom) + ";1H";
    for (int i = rng.below(15); i >= 0; --i) {
        words(out, rng, 70);
        out += "\r\n";
    }
    out += "\x1b[" + std::to_string(top) + ";1H";
    for (int i = rng.below(5); i >= 0; --i) out += "\x1bM";
    out += "\x1b[r\x1b[24;1H";
}

void lineDrawing(std::string& out, Random& rng)
{
    out += "\x1b[" + std::to_string(1 + rng.below(20)) + ";1H\x1b(0lqqqqqqqqqqqqqqqqqqqk\r\n";
    out += "x\x1b(B ";
    words(out, rng, 17);
    out += "\x1b[20G\x1b(0x\r\nmqqqqqqqqqqqqqqqqqqqj\x1b(B\r\n";
}

void erase(std::string& out, Random& rng)
{
    static constexpr const char* kErase[] = {"\x1b[J", "\x1b[1J", "\x1b[2J", "\x1b[1K", "\x1b[2K",
                                             "\x1b[5X", "\x1b[3P", "\x1b[2@", "\x1b[L", "\x1b[M"};
    out += "\x1b[" + std::to_string(1 + rng.below(24)) + ';' + std::to_string(1 + rng.below(80)) + 'H';
    out += kErase[rng.below(int(std::size(kErase)))];
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: vtbench-stream [--utf-8] MEGABYTES [SEED]\n";
    if (const int status = tidewire_standard_option(argc, argv, "vtbench-stream", usage); status >= 0)
        return status;
    const bool utf8 = argc > 1 && std::string(argv[1]) == "--utf-8";
    if (utf8) {
        --argc;
        ++argv;
    }
    if (argc > 1 && tidewire_is_option(argv[1])) return tidewire_unknown_option("vtbench-stream", argv[1], usage);
    if (argc < 2 || argc > 3 || std::atoi(argv[1]) <= 0)
        return tidewire_usage_error("vtbench-stream", "a number of MEGABYTES above 0", usage);
    const std::size_t total = std::size_t(std::atoi(argv[1])) << 20;
    Random rng(argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20240601);
    std::string out;
    std::size_t written = 0;
    while (written < total) {
        out.clear();
        const int kind = rng.below(100);
        if (kind < 55) logLines(out, rng, utf8);
        else if (kind < 75) fullScreenUpdate(out, rng);
        else if (kind < 85) scrollRegion(out, rng);
        else if (kind < 92) lineDrawing(out, rng);
        else erase(out, rng);
        if (out.size() > total - written) out.resize(total - written);
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 1;
        written += out.size();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
