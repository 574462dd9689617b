// The parser alone: what it reports for sequences, strings split across feeds, pausing.
#include "components/vt220/emulator/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tidewire::vt {
namespace {

// Writes every action as a line of text.
struct Log : ParserActions {
    std::string out;
    Parser* parser = nullptr;
    char pauseOn = 0;

    static std::string params(const Sequence& s) {
        std::string p;
        if (s.prefix) p += s.prefix;
        for (int i = 0; i < s.paramCount; ++i) p += (i ? ";" : "") + std::to_string(s.params[i]);
        for (int i = 0; i < s.intermediateCount; ++i) p += s.intermediates[i];
        return p;
    }
    void print(const std::uint8_t* b, std::size_t n) override { out += "print " + std::string(reinterpret_cast<const char*>(b), n) + "\n"; }
    void printUnicode(const char32_t* chars, std::size_t n) override {
        out += "chars";
        for (std::size_t i = 0; i < n; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, " %04X", unsigned(chars[i]));
            out += code;
        }
        out += "\n";
    }
    void execute(std::uint8_t c) override { out += "exec " + std::to_string(c) + "\n"; }
    void escDispatch(const Sequence& s) override { out += "esc " + params(s) + s.final + "\n"; }
    void csiDispatch(const Sequence& s) override {
        out += "csi " + params(s) + s.final + "\n";
        if (s.final == pauseOn) parser->pause();
    }
    void dcsHook(const Sequence& s) override { out += "dcs " + params(s) + s.final + "\n"; }
    void dcsPut(const std::uint8_t* b, std::size_t n) override { out += "put " + std::string(reinterpret_cast<const char*>(b), n) + "\n"; }
    void dcsUnhook(bool complete) override { out += complete ? "unhook\n" : "abort\n"; }
    void vt52Dispatch(char f) override { out += std::string("vt52 ") + f + "\n"; }
    void vt52CursorPosition(int r, int c) override { out += "vt52 Y " + std::to_string(r) + "," + std::to_string(c) + "\n"; }
};

std::string parse(const std::string& bytes, bool vt52 = false, bool utf8 = false) {
    Log log;
    Parser p(log);
    p.setVt52(vt52);
    p.setUtf8(utf8);
    p.setC1Recognized(!utf8);
    p.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return log.out;
}

TEST(Parser, Sequences) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab\x1b[;5H", "print ab\ncsi 0;5H\n"},
        {"\x1b[5;H", "csi 5;0H\n"},
        {"\x1b[H", "csi H\n"},
        {"\x1b[?1;25h", "csi ?1;25h\n"},
        {"\x1b[62;1\"p", "csi 62;1\"p\n"},
        {"\x1b(0", "esc (0\n"},
        {"\x1b(%5", "esc (%5\n"},
        {"\x1b" "D\x1bZ", "exec 132\nesc Z\n"},
        {"\x9b" "1m", "csi 1m\n"},
        {"\x1b[\x9b" "2J", "csi 2J\n"},
        {"\x1b[99999999m", "csi 65535m\n"},
        {"\xe9\xa0x", "print \xe9\xa0x\n"},
        {"\x1bP1;1|17/41\x1b\\", "dcs 1;1|\nput 17/41\nunhook\n"},
        {"\x1bPq\x9c", "dcs q\nunhook\n"},
        {"\x1bPqab\x18", "dcs q\nput ab\nabort\nexec 24\n"},
        {"\x1bPqab\x1b[m", "dcs q\nput ab\nabort\ncsi m\n"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(parse(in), want) << in;
}

TEST(Parser, Vt52Mode) {
    EXPECT_EQ(parse("\x1bY#$\x1b" "A\x1b[", true), "vt52 Y 3,4\nvt52 A\nvt52 [\n");
}

TEST(Parser, StringSplitAnywhereGivesTheSameData) {
    const std::string in = "\x1bP0;1|17/414243;18/44\x1b\\x";
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        Log log;
        Parser p(log);
        p.feed(reinterpret_cast<const std::uint8_t*>(in.data()), cut);
        p.feed(reinterpret_cast<const std::uint8_t*>(in.data()) + cut, in.size() - cut);
        std::string data;
        std::size_t at = 0;
        while ((at = log.out.find("put ", at)) != std::string::npos) {
            std::size_t end = log.out.find('\n', at);
            data += log.out.substr(at + 4, end - at - 4);
            at = end;
        }
        EXPECT_EQ(data, "17/414243;18/44") << "cut at " << cut;
        EXPECT_NE(log.out.find("unhook\nprint x\n"), std::string::npos) << "cut at " << cut;
    }
}

TEST(Parser, PauseStopsRightAfterTheAction) {
    Log log;
    Parser p(log);
    log.parser = &p;
    log.pauseOn = 'i';
    std::string in = "\x1b[5iabc";
    std::size_t used = p.feed(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(log.out, "csi 5i\n");
}

TEST(Parser, C1IgnoredWhenNotRecognized) {
    Log log;
    Parser p(log);
    p.setC1Recognized(false);
    std::string in = "\x9b" "1mx\x84";
    p.feed(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
    EXPECT_EQ(log.out, "print 1mx\n");
}

// utf-8: characters decoded in ground state only; inside sequences and strings the bytes of a
// character are no control and no part of the sequence; the 7-bit forms still work.
TEST(Parser, Utf8) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\xe2\x97\x8f b", "print a\nchars 25CF\nprint  b\n"},
        {"\xe2\x94\x80\xe2\x94\x82\xf0\x9f\x98\x80", "chars 2500 2502 1F600\n"},
        {"\xe2\x1b[m", "chars FFFD\ncsi m\n"},
        {"\xe2\x97x", "chars FFFD\nprint x\n"},
        {"\x9b" "1m", "chars FFFD\nprint 1m\n"},
        {"\x1b[1\xc3\xa9m", "csi 1m\n"},
        {"\x1b" "D\x1b[2J", "exec 132\ncsi 2J\n"},
        {"\x1bPq\xe2\x9c\x93\x1b\\x", "dcs q\nput \xe2\x9c\x93\nunhook\nprint x\n"},
        {"\x1b]0;\xe2\x9c\x93\x07x", "print x\n"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(parse(in, false, true), want) << in;
}

TEST(Parser, Utf8CharacterSplitAnywhereGivesTheSameCharacters) {
    const std::string in = "\xce\xb1\xe2\x9c\x93\xf0\x9f\x98\x80\xed\xa0\x80z";
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        Log log;
        Parser p(log);
        p.setUtf8(true);
        p.setC1Recognized(false);
        p.feed(reinterpret_cast<const std::uint8_t*>(in.data()), cut);
        p.feed(reinterpret_cast<const std::uint8_t*>(in.data()) + cut, in.size() - cut);
        std::string joined;
        for (std::size_t at = 0, next; (next = log.out.find("chars", at)) != std::string::npos; at = next + 5)
            joined += log.out.substr(next + 5, log.out.find('\n', next) - next - 5);
        EXPECT_EQ(joined, " 03B1 2713 1F600 FFFD") << "cut at " << cut;
        EXPECT_NE(log.out.find("print z\n"), std::string::npos) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace tidewire::vt
