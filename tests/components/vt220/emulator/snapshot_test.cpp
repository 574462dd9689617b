// Terminal::snapshot: for every stream of the corpus and the demo device's screen, cut at every
// byte where no sequence is half-read, a fresh terminal fed the snapshot and then the rest of the
// stream ends with exactly the screen, cursor and modes of the terminal that saw it all.
#include "components/vt220/emulator/terminal.h"
#include "tools/tidewire-devsim/demoscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tidewire::vt {
namespace {

struct Stream {
    std::string name;
    std::string bytes;
};

std::vector<Stream> streams() {
    std::vector<Stream> out;
    for (const auto& entry : std::filesystem::directory_iterator(TIDEWIRE_VT_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out.push_back({entry.path().filename().string(), {std::istreambuf_iterator<char>(in), {}}});
    }
    devsim::DemoScreen demo("COM1");
    std::string bytes = demo.fullRedraw(1700000000);
    for (int s = 1; s <= 12; ++s) bytes += demo.tick(1700000000 + s);
    bytes += demo.received("hello\r", 6);
    out.push_back({"demo", bytes});
    return out;
}

// Why two terminals differ, or empty.
std::string difference(const Terminal& want, const Terminal& got) {
    const Screen& a = want.screen();
    const Screen& b = got.screen();
    if (a.cols() != b.cols() || a.rows() != b.rows()) return "size";
    for (int r = 0; r < a.rows(); ++r) {
        if (a.line(r).attr != b.line(r).attr) return "line attribute of row " + std::to_string(r);
        int width = a.line(r).attr == LineAttr::Single ? a.cols() : a.cols() / 2;
        for (int c = 0; c < width; ++c) {
            const Cell& x = a.cell(r, c);
            const Cell& y = b.cell(r, c);
            // Marks are compared as text: their index into the line's table may differ.
            if (x.ch != y.ch || x.attrs != y.attrs || x.width != y.width || a.line(r).marks(c) != b.line(r).marks(c)) {
                return "cell " + std::to_string(r) + "," + std::to_string(c) + ": want U+" +
                       std::to_string(unsigned(a.cell(r, c).ch)) + "/" + std::to_string(a.cell(r, c).attrs) +
                       " got U+" + std::to_string(unsigned(b.cell(r, c).ch)) + "/" + std::to_string(b.cell(r, c).attrs);
            }
        }
    }
    Cursor ca = want.cursor(), cb = got.cursor();
    if (ca.row != cb.row || ca.col != cb.col || ca.visible != cb.visible) {
        return "cursor " + std::to_string(ca.row) + "," + std::to_string(ca.col) + " got " +
               std::to_string(cb.row) + "," + std::to_string(cb.col);
    }
    Modes ma = want.modes(), mb = got.modes();
    if (std::memcmp(&ma, &mb, sizeof ma) != 0) return "modes";
    return {};
}

// In both encodings: under utf-8 the characters past ASCII go as themselves.
TEST(Snapshot, EveryCutOfEveryStreamGivesTheSameEnd) {
    int cuts = 0;
    for (const Encoding encoding : {Encoding::Dec, Encoding::Utf8}) {
    Settings settings;
    settings.encoding = encoding;
    for (const Stream& stream : streams()) {
        SCOPED_TRACE(stream.name + (encoding == Encoding::Utf8 ? " utf-8" : " dec"));
        for (std::size_t cut = 0; cut <= stream.bytes.size(); ++cut) {
            Terminal server(settings);
            server.write(stream.bytes.substr(0, cut));
            if (!server.betweenSequences()) continue;
            Terminal late(settings);
            late.write(server.snapshot());
            server.write(stream.bytes.substr(cut));
            late.write(stream.bytes.substr(cut));
            std::string why = difference(server, late);
            ASSERT_EQ(why, "") << "cut at " << cut;
            ++cuts;
        }
    }
    }
    EXPECT_GT(cuts, 4000);
}

TEST(Snapshot, HistoryLinesComeFirstInOrder) {
    Terminal server;
    for (int i = 0; i < 40; ++i) server.write("line \x1b[1m" + std::to_string(i) + "\x1b[m\r\n");
    for (int wanted : {0, 1, 5, 16, 23, 30}) {
        SCOPED_TRACE(wanted);
        Terminal late;
        late.write(server.snapshot(wanted));
        EXPECT_EQ(difference(server, late), "");
        const int kept = std::min(wanted, server.screen().historySize());
        ASSERT_EQ(late.screen().historySize(), kept);
        for (int h = 1; h <= kept; ++h) {
            EXPECT_EQ(late.screen().text(-h), server.screen().text(-h));
            EXPECT_EQ(late.screen().cell(-h, 5).attrs, AttrBold);
        }
    }
}

}  // namespace
}  // namespace tidewire::vt
