// The fuzz driver shared by the libFuzzer target and the corpus replay.
#include "tests/components/vt220/emulator/fuzz_input.h"

#include "components/vt220/emulator/terminal.h"

#include <algorithm>
#include <string>

namespace tidewire::vt::test {

namespace {

// Counts what comes out, so memory stays flat however much a host asks for.
struct CountingEvents : TerminalEvents {
    std::size_t host = 0;
    std::size_t printed = 0;
    bool printerWorks = true;
    void sendToHost(std::string_view bytes) override { host += bytes.size(); }
    bool print(std::string_view bytes) override {
        printed += bytes.size();
        return printerWorks;
    }
    PrinterStatus printerStatus() override { return printerWorks ? PrinterStatus::Ready : PrinterStatus::NotReady; }
};

Settings setUp(std::uint8_t a, std::uint8_t b) {
    Settings s;
    s.emulation = Emulation(a & 3);
    s.displayControls = a & 4;
    s.autoWrap = a & 8;
    s.localEcho = a & 16;
    s.printMode = a & 32 ? PrintMode::Transparent : PrintMode::Normal;
    s.encoding = a & 128 ? Encoding::Utf8 : Encoding::Dec;
    s.nationality = Nationality(b % 12);
    s.cols = 10 + (b >> 4) * 10;
    s.rows = 3 + (b & 0xF);
    s.scrollback = 20;
    s.answerback = "^E\\101";
    return s;
}

// Every left half of a wide character has its right half beside it, and the other way round.
bool wideCellsPaired(const LineView& line) {
    for (int c = 0; c < line.cols; ++c) {
        const bool lead = line[c].width == CellWidth::Wide;
        const bool tail = c + 1 < line.cols && line[c + 1].width == CellWidth::WideTail;
        if (lead != tail) return false;
    }
    return line[0].width != CellWidth::WideTail;
}

bool invariantsHold(const Terminal& term) {
    const Screen& s = term.screen();
    Cursor c = term.cursor();
    if (c.row < 0 || c.row >= s.rows() || c.col < 0 || c.col >= s.cols()) return false;
    if (s.historySize() > s.historyCapacity()) return false;
    for (int r = -s.historySize(); r < s.rows(); ++r) {
        (void)s.text(r);
        if (!wideCellsPaired(s.line(r))) return false;
    }
    return true;
}

}  // namespace

bool runFuzzInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return true;
    CountingEvents events;
    events.printerWorks = !(data[0] & 64);
    Terminal term(setUp(data[0], data[1]), &events);
    std::size_t i = 2;
    std::uint32_t lcg = data[0] * 256u + data[1];
    while (i < size) {
        lcg = lcg * 1103515245u + 12345u;
        std::uint32_t pick = (lcg >> 16) % 64;
        if (pick == 0) {
            term.keyPress(Key(data[i] % (int(Key::Escape) + 1)), Modifiers{bool(data[i] & 0x80), false, false});
        } else if (pick == 1) {
            char32_t ch = data[i] | (data[i] & 1 ? 0x100u : 0u);
            term.typeText(std::u32string_view(&ch, 1));
        } else if (pick == 2 && (lcg & 0x100000)) {
            term.resize(2 + data[i] % 140, 1 + data[i] % 50);
        } else if (pick == 3 && (lcg & 0x200000)) {
            term.hardReset();
        }
        std::size_t chunk = std::min<std::size_t>(size - i, 1 + (lcg >> 8) % 97);
        term.write(reinterpret_cast<const char*>(data + i), chunk);
        i += chunk;
        if (!invariantsHold(term)) return false;
    }
    term.printScreen();
    return invariantsHold(term);
}

}  // namespace tidewire::vt::test
