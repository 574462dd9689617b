// Screen dumps: see screendump.h.
#include "tools/tidewire-vtrun/screendump.h"

#include "tools/tidewire-vtrun/bytetext.h"

#include <cstdio>
#include <vector>

namespace tidewire::vtrun {

namespace {

constexpr std::uint8_t kShownAttrs =
    vt::AttrBold | vt::AttrUnderline | vt::AttrBlink | vt::AttrReverse | vt::AttrInvisible;

struct AttrName {
    std::uint8_t bit;
    char letter;
    const char* name;
};
constexpr AttrName kAttrNames[] = {
    {vt::AttrBold, 'b', "bold"},       {vt::AttrUnderline, 'u', "underline"},
    {vt::AttrBlink, 'k', "blink"},     {vt::AttrReverse, 'r', "reverse"},
    {vt::AttrInvisible, 'i', "invisible"},
};

bool singleBit(unsigned mask) { return mask != 0 && (mask & (mask - 1)) == 0; }

// The map character of a set of shown attributes: '.' for none, the letter of a single one, and
// 'A'.. for combinations in the order of their bit values, so a golden file never reshuffles.
char attrChar(unsigned mask)
{
    if (mask == 0) return '.';
    if (singleBit(mask)) {
        for (const AttrName& a : kAttrNames)
            if (a.bit == mask) return a.letter;
    }
    char letter = 'A';
    for (unsigned m = 1; m < mask; ++m)
        if (!singleBit(m)) ++letter;
    return letter;
}

std::string attrNames(unsigned mask)
{
    std::string out;
    for (const AttrName& a : kAttrNames) {
        if (!(mask & a.bit)) continue;
        if (!out.empty()) out += '+';
        out += a.name;
    }
    return out;
}

char lineAttrChar(vt::LineAttr attr)
{
    switch (attr) {
    case vt::LineAttr::Single: return 's';
    case vt::LineAttr::DoubleWidth: return 'w';
    case vt::LineAttr::DoubleTop: return 't';
    case vt::LineAttr::DoubleBottom: return 'd';
    }
    return '?';
}

const char* levelName(vt::Emulation level)
{
    switch (level) {
    case vt::Emulation::VT52: return "VT52";
    case vt::Emulation::VT100: return "VT100";
    case vt::Emulation::VT220_7Bit: return "VT220 7-bit";
    case vt::Emulation::VT220_8Bit: return "VT220 8-bit";
    }
    return "?";
}

std::string modeWords(const vt::Modes& m)
{
    struct Word {
        bool on;
        const char* name;
    };
    const Word words[] = {
        {m.keyboardLocked, "keyboard-locked"}, {m.insert, "insert"},
        {m.localEcho, "local-echo"},           {m.newLine, "newline"},
        {m.cursorKeysApplication, "cursor-keys-application"},
        {m.keypadApplication, "keypad-application"},
        {m.columns132, "132-columns"},         {m.smoothScroll, "smooth-scroll"},
        {m.reverseScreen, "reverse-screen"},   {m.originMode, "origin"},
        {!m.autoWrap, "no-autowrap"},          {!m.autoRepeat, "no-autorepeat"},
        {m.nationalReplacement, "national"},   {m.displayControls, "display-controls"},
        {m.printerController, "printer-controller"}, {m.autoPrint, "auto-print"},
        {m.userKeysLocked, "user-keys-locked"},
    };
    std::string out;
    for (const Word& w : words) {
        if (!w.on) continue;
        if (!out.empty()) out += ' ';
        out += w.name;
    }
    return out.empty() ? "-" : out;
}

std::string rowLabel(int row)
{
    char label[16];
    std::snprintf(label, sizeof label, "%02d", row + 1);
    return label;
}

void appendHeader(std::string& out, const vt::Terminal& terminal, std::string_view replies)
{
    const vt::Screen& screen = terminal.screen();
    const vt::Cursor cursor = terminal.cursor();
    const vt::Modes modes = terminal.modes();
    char line[96];
    std::snprintf(line, sizeof line, "screen %dx%d cursor %d,%d%s %s%s\n", screen.cols(),
                  screen.rows(), cursor.row + 1, cursor.col + 1, cursor.visible ? "" : " hidden",
                  levelName(modes.emulation),
                  terminal.settings().encoding == vt::Encoding::Utf8 ? " utf-8" : "");
    out += line;
    out += "modes: " + modeWords(modes) + "\n";
    out += "replies: " + (replies.empty() ? std::string("-") : escapeBytes(replies)) + "\n";
}

void appendText(std::string& out, const vt::Screen& screen)
{
    out += "text:\n";
    for (int row = 0; row < screen.rows(); ++row) {
        out += rowLabel(row) + "|";
        const vt::LineView line = screen.line(row);
        for (int col = 0; col < line.cols; ++col) {
            if (line[col].width == vt::CellWidth::WideTail) continue;  // the wide character shows it
            const char32_t ch = line[col].ch;
            vt::appendUtf8(out, ch < 0x20 ? U'\u2400' + ch : ch);
            for (char32_t mark : line.marks(col)) vt::appendUtf8(out, mark);
        }
        out += "|\n";
    }
}

// The attribute map, with a legend line for each combination that occurs.
void appendAttributes(std::string& out, const vt::Screen& screen)
{
    std::vector<bool> used(kShownAttrs + 1, false);
    std::string rows;
    for (int row = 0; row < screen.rows(); ++row) {
        const vt::LineView line = screen.line(row);
        rows += rowLabel(row) + " " + lineAttrChar(line.attr) + "|";
        for (int col = 0; col < line.cols; ++col) {
            const unsigned mask = line[col].attrs & kShownAttrs;
            used[mask] = true;
            rows += attrChar(mask);
        }
        rows += "|\n";
    }
    out += "attributes: . plain b bold u underline k blink r reverse i invisible\n";
    for (unsigned mask = 1; mask <= kShownAttrs; ++mask)
        if (used[mask] && !singleBit(mask))
            out += std::string(1, attrChar(mask)) + " = " + attrNames(mask) + "\n";
    out += rows;
}

void appendProtected(std::string& out, const vt::Screen& screen)
{
    std::string rows;
    bool any = false;
    for (int row = 0; row < screen.rows(); ++row) {
        const vt::LineView line = screen.line(row);
        rows += rowLabel(row) + "|";
        for (int col = 0; col < line.cols; ++col) {
            const bool isProtected = line[col].attrs & vt::AttrProtected;
            any = any || isProtected;
            rows += isProtected ? 'p' : '.';
        }
        rows += "|\n";
    }
    if (any) out += "protected:\n" + rows;
}

}  // namespace

std::string dumpScreen(const vt::Terminal& terminal, std::string_view replies)
{
    const vt::Screen& screen = terminal.screen();
    std::string out;
    appendHeader(out, terminal, replies);
    appendText(out, screen);
    appendAttributes(out, screen);
    appendProtected(out, screen);
    return out;
}

}  // namespace tidewire::vtrun
