// The printer: controller mode in 7 and 8 bits and in VT52 mode, split anywhere; auto print;
// print screen (full or the scrolling region, with or without form feed); print cursor line;
// normal and transparent print modes; a printer that cannot be reached; the ?15n report; the
// host's printing told apart from the user's.
#include "tests/components/vt220/emulator/harness.h"

namespace tidewire::vt::test {
namespace {

struct PrintCase {
    const char* name;
    std::string input;
    std::vector<std::string> screen;
    std::string printer;
    Settings settings = smallScreen();
};

Settings with(void (*change)(Settings&)) {
    Settings s = smallScreen();
    change(s);
    return s;
}

void check(const PrintCase& c, bool byteByByte) {
    SCOPED_TRACE(std::string(c.name) + (byteByByte ? " (byte by byte)" : " (whole)"));
    Recorder rec;
    Terminal term(c.settings, &rec);
    if (byteByByte) {
        for (char ch : c.input) term.write(&ch, 1);
    } else {
        term.write(c.input);
    }
    for (int r = 0; r < term.screen().rows(); ++r) {
        EXPECT_EQ(term.screen().text(r), r < int(c.screen.size()) ? c.screen[std::size_t(r)] : "") << "row " << r;
    }
    EXPECT_EQ(visible(rec.printer), visible(c.printer));
    EXPECT_TRUE(rec.errors.empty());
}

TEST(Printer, Cases) {
    const std::string twoLines = "ab\r\ncd";
    const std::vector<PrintCase> cases = {
        {"controller mode passes bytes by the screen", "a\x1b[5ihello\x1b[1m\r\n\x1b[4i" "b", {"ab"}, "hello\x1b[1m\r\n"},
        {"controller mode in 8 bits", "\x9b" "5ix\x9b" "4iy", {"y"}, "x"},
        {"a near miss of the end is printed", "\x1b[5i\x1b[4x\x1b[4\x1b[4i", {}, "\x1b[4x\x1b[4"},
        {"controller mode in VT52 mode", "\x1bWabc\x1bXd", {"d"}, "abc",
         with([](Settings& s) { s.emulation = Emulation::VT52; })},
        {"auto print prints each line the cursor leaves", "\x1b[?5ia\nb\r\n\x1b[?4i" "c\n", {"a", " b", "c"}, "a\r\n b\r\n"},
        {"print screen", twoLines + "\x1b[i", {"ab", "cd"}, "ab\r\ncd\r\n\r\n\r\n\r\n"},
        {"print screen with form feed", twoLines + "\x1b[?18h\x1b[0i", {"ab", "cd"}, "ab\r\ncd\r\n\r\n\r\n\r\n\f"},
        {"print the scrolling region", twoLines + "\x1b[2;3r\x1b[?19l\x1b[i", {"ab", "cd"}, "cd\r\n\r\n"},
        {"print cursor line", twoLines + "\x1b[?1i", {"ab", "cd"}, "cd\r\n"},
        {"normal mode prints plain text", "\x1b(0lq\x1b(Bx\xe9\x1b[?1i", {"┌─xé"}, "+-x\xe9\r\n"},
        {"transparent mode prints what a DEC printer takes", "\x1b(0lq\x1b(Bx\xd7\x1b[?1i", {"┌─xŒ"},
         "\x1b(0lq\x1b(Bx\xd7\r\n", with([](Settings& s) { s.printMode = PrintMode::Transparent; })},
    };
    for (const PrintCase& c : cases) {
        check(c, false);
        check(c, true);
    }
}

TEST(Printer, UnreachablePrinterDropsBytesWithAnError) {
    Recorder rec;
    rec.printerWorks = false;
    Terminal term(smallScreen(), &rec);
    term.write("\x1b[5isecret\x1b[4iok");
    term.write("\x1b[i");
    EXPECT_EQ(rec.errors.size(), 2u);
    EXPECT_EQ(term.screen().text(0), "ok");
    EXPECT_FALSE(term.modes().printerController);
}

TEST(Printer, StatusReport) {
    const std::vector<std::pair<PrinterStatus, std::string>> cases = {
        {PrinterStatus::Ready, "\x1b[?10n"}, {PrinterStatus::NotReady, "\x1b[?11n"}, {PrinterStatus::None, "\x1b[?13n"}};
    for (const auto& [status, reply] : cases) {
        Recorder rec;
        rec.status = status;
        Terminal term(with([](Settings& s) { s.emulation = Emulation::VT220_7Bit; }), &rec);
        term.write("\x1b[?15n");
        EXPECT_EQ(visible(rec.host), visible(reply));
    }
}

TEST(Printer, ControllerModeHoldsAPartialEndAcrossWrites) {
    Recorder rec;
    Terminal term(smallScreen(), &rec);
    term.write("\x1b[5ixy\x1b[");
    EXPECT_EQ(rec.printer, "xy");
    EXPECT_TRUE(term.modes().printerController);
    term.write("4iz");
    EXPECT_EQ(rec.printer, "xy");
    EXPECT_EQ(term.screen().text(0), "z");
}

// What the host's output prints comes as printFromHost, so an owner can ask before printing it;
// the Print Screen key's comes as print.
TEST(Printer, TheHostsPrintingIsToldApartFromTheUsers) {
    struct Origins : Recorder {
        std::string fromHost;
        bool printFromHost(std::string_view bytes) override {
            fromHost += bytes;
            return true;
        }
    };
    struct OriginCase {
        const char* name;
        std::string input;
        std::string fromHost;
    };
    const std::vector<OriginCase> cases = {
        {"printer controller", "\x1b[5ihi\x1b[4i", "hi"},
        {"auto print", "\x1b[?5iab\r\n\x1b[?4i", "ab\r\n"},
        {"print screen", "ab\x1b[i", "ab\r\n\r\n\r\n\r\n\r\n"},
        {"print cursor line", "cd\x1b[?1i", "cd\r\n"},
        {"VT52 print screen", "\x1b[?2lef\x1b]", "ef\r\n\r\n\r\n\r\n\r\n"},
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(c.name);
        Origins rec;
        Terminal term(smallScreen(), &rec);
        term.write(c.input);
        EXPECT_EQ(visible(rec.fromHost), visible(c.fromHost));
        EXPECT_EQ(rec.printer, "");
        term.printScreen();
        EXPECT_EQ(rec.fromHost.size(), c.fromHost.size());
        EXPECT_FALSE(rec.printer.empty());
    }
}

}  // namespace
}  // namespace tidewire::vt::test
