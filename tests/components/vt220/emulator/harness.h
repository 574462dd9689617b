// The test harness: push bytes into a terminal, then compare its screen text, attributes,
// cursor, the bytes it sent to the host, and the errors and bells it raised with what a case
// expects. Every case
// runs twice, once written whole and once byte by byte, so no sequence depends on its split.
#pragma once

#include "components/vt220/emulator/terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewire::vt::test {

// Records everything the terminal reports.
struct Recorder : TerminalEvents {
    std::string host;
    std::string printer;
    std::vector<std::string> errors;
    int bells = 0;
    bool printerWorks = true;
    PrinterStatus status = PrinterStatus::None;

    void sendToHost(std::string_view bytes) override { host += bytes; }
    void bell() override { ++bells; }
    bool print(std::string_view bytes) override {
        if (!printerWorks) return false;
        printer += bytes;
        return true;
    }
    PrinterStatus printerStatus() override { return status; }
    void error(ErrorCode, std::string_view message) override { errors.emplace_back(message); }
};

// A small screen keeps the expectations short.
inline Settings smallScreen() {
    Settings s;
    s.cols = 20;
    s.rows = 5;
    s.scrollback = 10;
    return s;
}

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> screen;  // rows from the top; every later row must be blank
    std::optional<std::pair<int, int>> cursor = std::nullopt;  // row, column
    std::string host = {};            // bytes sent towards the host
    // Attributes of one row, one character '0' + Attr bits per column, trailing '0's left out:
    // bold '1', underline '2', blink '4', reverse '8', invisible '@', protected 'P'.
    std::optional<std::pair<int, std::string>> attrs = std::nullopt;
    Settings settings = smallScreen();
    std::vector<std::string> errors = {};  // messages of the errors the terminal reports
    int bells = 0;
    bool printerWorks = true;
    std::optional<std::string> printer = std::nullopt;  // bytes the printer got
};

inline std::string attrText(const Screen& screen, int row) {
    std::string codes;
    for (int c = 0; c < screen.cols(); ++c) codes += char('0' + screen.cell(row, c).attrs);
    while (!codes.empty() && codes.back() == '0') codes.pop_back();
    return codes;
}

// Printable form of bytes for failure messages: controls as <1b>.
inline std::string visible(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<%02x>", c);
            out += buf;
        }
    }
    return out;
}

inline void checkCase(const Case& c, bool byteByByte) {
    SCOPED_TRACE(std::string(c.name) + (byteByByte ? " (byte by byte)" : " (whole)"));
    Recorder rec;
    rec.printerWorks = c.printerWorks;
    Terminal term(c.settings, &rec);
    if (byteByByte) {
        for (char ch : c.input) term.write(&ch, 1);
    } else {
        term.write(c.input);
    }
    const Screen& screen = term.screen();
    for (int r = 0; r < screen.rows(); ++r) {
        std::string want = r < int(c.screen.size()) ? c.screen[std::size_t(r)] : "";
        EXPECT_EQ(screen.text(r), want) << "row " << r;
    }
    if (c.cursor) {
        EXPECT_EQ(term.cursor().row, c.cursor->first) << "cursor row";
        EXPECT_EQ(term.cursor().col, c.cursor->second) << "cursor column";
    }
    EXPECT_EQ(visible(rec.host), visible(c.host)) << "bytes to the host";
    EXPECT_EQ(rec.errors, c.errors) << "errors reported";
    EXPECT_EQ(rec.bells, c.bells) << "bells";
    if (c.attrs) {
        EXPECT_EQ(attrText(screen, c.attrs->first), c.attrs->second) << "attributes of row " << c.attrs->first;
    }
    if (c.printer) {
        EXPECT_EQ(visible(rec.printer), visible(*c.printer)) << "bytes to the printer";
    }
}

inline void checkCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        checkCase(c, false);
        checkCase(c, true);
    }
}

}  // namespace tidewire::vt::test
