// Character set tables, built at compile time from ASCII and each set's replacements.
#include "components/vt220/emulator/charsets.h"

#include <initializer_list>

namespace tidewire::vt {

namespace {

struct Replacement {
    char at;
    char32_t ch;
};

constexpr CharTable ascii() {
    CharTable t{};
    for (int i = 0; i < 95; ++i) t[std::size_t(i)] = char32_t(0x20 + i);
    t[95] = 0;  // DEL
    return t;
}

constexpr CharTable replaced(std::initializer_list<Replacement> changes) {
    CharTable t = ascii();
    for (const Replacement& r : changes) t[std::size_t(r.at - 0x20)] = r.ch;
    return t;
}

constexpr CharTable kAscii = ascii();
constexpr CharTable kBritish = replaced({{'#', U'£'}});
constexpr CharTable kDutch = replaced({{'#', U'£'}, {'@', U'¾'}, {'[', U'ĳ'}, {'\\', U'½'}, {']', U'|'},
                                       {'{', U'¨'}, {'|', U'ƒ'}, {'}', U'¼'}, {'~', U'´'}});
constexpr CharTable kFinnish = replaced({{'[', U'Ä'}, {'\\', U'Ö'}, {']', U'Å'}, {'^', U'Ü'}, {'`', U'é'},
                                         {'{', U'ä'}, {'|', U'ö'}, {'}', U'å'}, {'~', U'ü'}});
constexpr CharTable kFrench = replaced({{'#', U'£'}, {'@', U'à'}, {'[', U'°'}, {'\\', U'ç'}, {']', U'§'},
                                        {'{', U'é'}, {'|', U'ù'}, {'}', U'è'}, {'~', U'¨'}});
constexpr CharTable kFrenchCanadian = replaced({{'@', U'à'}, {'[', U'â'}, {'\\', U'ç'}, {']', U'ê'}, {'^', U'î'},
                                                {'`', U'ô'}, {'{', U'é'}, {'|', U'ù'}, {'}', U'è'}, {'~', U'û'}});
constexpr CharTable kGerman = replaced({{'@', U'§'}, {'[', U'Ä'}, {'\\', U'Ö'}, {']', U'Ü'}, {'{', U'ä'},
                                        {'|', U'ö'}, {'}', U'ü'}, {'~', U'ß'}});
constexpr CharTable kItalian = replaced({{'#', U'£'}, {'@', U'§'}, {'[', U'°'}, {'\\', U'ç'}, {']', U'é'},
                                         {'`', U'ù'}, {'{', U'à'}, {'|', U'ò'}, {'}', U'è'}, {'~', U'ì'}});
constexpr CharTable kNorwegianDanish = replaced({{'@', U'Ä'}, {'[', U'Æ'}, {'\\', U'Ø'}, {']', U'Å'}, {'^', U'Ü'},
                                                 {'`', U'ä'}, {'{', U'æ'}, {'|', U'ø'}, {'}', U'å'}, {'~', U'ü'}});
constexpr CharTable kSpanish = replaced({{'#', U'£'}, {'@', U'§'}, {'[', U'¡'}, {'\\', U'Ñ'}, {']', U'¿'},
                                         {'{', U'°'}, {'|', U'ñ'}, {'}', U'ç'}});
constexpr CharTable kSwedish = replaced({{'@', U'É'}, {'[', U'Ä'}, {'\\', U'Ö'}, {']', U'Å'}, {'^', U'Ü'},
                                         {'`', U'é'}, {'{', U'ä'}, {'|', U'ö'}, {'}', U'å'}, {'~', U'ü'}});
constexpr CharTable kSwiss = replaced({{'#', U'ù'}, {'@', U'à'}, {'[', U'é'}, {'\\', U'ç'}, {']', U'ê'},
                                       {'^', U'î'}, {'_', U'è'}, {'`', U'ô'}, {'{', U'ä'}, {'|', U'ö'},
                                       {'}', U'ü'}, {'~', U'û'}});

// 0x5F..0x7E: blank, diamond, checkerboard, HT FF CR LF pictures, degree, plus-minus, NL and VT
// pictures, the box corners and crossing, the five scan lines and the tees, vertical line,
// less/greater-or-equal, pi, not-equal, pound, centred dot.
constexpr CharTable kDecSpecial = replaced({
    {'_', U'\u00A0'}, {'`', U'◆'}, {'a', U'▒'}, {'b', U'␉'}, {'c', U'␌'}, {'d', U'␍'}, {'e', U'␊'},
    {'f', U'°'}, {'g', U'±'}, {'h', U'␤'}, {'i', U'␋'}, {'j', U'┘'}, {'k', U'┐'}, {'l', U'┌'},
    {'m', U'└'}, {'n', U'┼'}, {'o', U'⎺'}, {'p', U'⎻'}, {'q', U'─'}, {'r', U'⎼'}, {'s', U'⎽'},
    {'t', U'├'}, {'u', U'┤'}, {'v', U'┴'}, {'w', U'┬'}, {'x', U'│'}, {'y', U'≤'}, {'z', U'≥'},
    {'{', U'π'}, {'|', U'≠'}, {'}', U'£'}, {'~', U'·'},
});

// ISO Latin-1's right half at the same positions.
constexpr CharTable latin1() {
    CharTable t{};
    for (int i = 0; i < 96; ++i) t[std::size_t(i)] = char32_t(0xA0 + i);
    return t;
}
constexpr CharTable kLatin1 = latin1();

// DEC supplemental graphics: Latin-1 but for the currency sign, OE ligatures and Y diaeresis.
// Positions DEC left reserved show their Latin-1 character, which suits an ISO-8859-1 stream.
constexpr CharTable decSupplemental() {
    CharTable t = latin1();
    t[0] = U' ';
    t[0x08] = U'¤';  // 0xA8
    t[0x37] = U'Œ';  // 0xD7
    t[0x3D] = U'Ÿ';  // 0xDD
    t[0x57] = U'œ';  // 0xF7
    t[0x5D] = U'ÿ';  // 0xFD
    t[95] = 0;
    return t;
}
constexpr CharTable kDecSupplemental = decSupplemental();

}  // namespace

const CharTable& charTable(Charset set) {
    switch (set) {
    case Charset::Ascii: return kAscii;
    case Charset::British: return kBritish;
    case Charset::Dutch: return kDutch;
    case Charset::Finnish: return kFinnish;
    case Charset::French: return kFrench;
    case Charset::FrenchCanadian: return kFrenchCanadian;
    case Charset::German: return kGerman;
    case Charset::Italian: return kItalian;
    case Charset::NorwegianDanish: return kNorwegianDanish;
    case Charset::Spanish: return kSpanish;
    case Charset::Swedish: return kSwedish;
    case Charset::Swiss: return kSwiss;
    case Charset::DecSpecialGraphics: return kDecSpecial;
    case Charset::DecSupplemental: return kDecSupplemental;
    case Charset::Latin1Supplemental: return kLatin1;
    }
    return kAscii;
}

bool is96(Charset set) { return set == Charset::Latin1Supplemental; }

std::optional<Charset> designated(bool ninetySix, char percent, char final) {
    if (ninetySix) {
        if (!percent && final == 'A') return Charset::Latin1Supplemental;
        return std::nullopt;
    }
    if (percent == '%') {
        if (final == '5') return Charset::DecSupplemental;
        return std::nullopt;
    }
    if (percent) return std::nullopt;
    switch (final) {
    case 'B':
    case '1': return Charset::Ascii;  // '1': the alternate ROM's standard set
    case 'A': return Charset::British;
    case '4': return Charset::Dutch;
    case 'C':
    case '5': return Charset::Finnish;
    case 'R': return Charset::French;
    case 'Q': return Charset::FrenchCanadian;
    case 'K': return Charset::German;
    case 'Y': return Charset::Italian;
    case 'E':
    case '6':
    case '`': return Charset::NorwegianDanish;
    case 'Z': return Charset::Spanish;
    case 'H':
    case '7': return Charset::Swedish;
    case '=': return Charset::Swiss;
    case '0':
    case '2': return Charset::DecSpecialGraphics;  // '2': the alternate ROM's graphics
    case '<': return Charset::DecSupplemental;
    default: return std::nullopt;
    }
}

Charset nationalSet(Nationality nationality) {
    switch (nationality) {
    case Nationality::NorthAmerican: return Charset::Ascii;
    case Nationality::British: return Charset::British;
    case Nationality::Dutch: return Charset::Dutch;
    case Nationality::Finnish: return Charset::Finnish;
    case Nationality::French: return Charset::French;
    case Nationality::FrenchCanadian: return Charset::FrenchCanadian;
    case Nationality::German: return Charset::German;
    case Nationality::Italian: return Charset::Italian;
    case Nationality::NorwegianDanish: return Charset::NorwegianDanish;
    case Nationality::Spanish: return Charset::Spanish;
    case Nationality::Swedish: return Charset::Swedish;
    case Nationality::Swiss: return Charset::Swiss;
    }
    return Charset::Ascii;
}

std::uint8_t nationalCode(Charset set, char32_t ch) {
    const CharTable& t = charTable(set);
    for (int i = 1; i < 95; ++i) {
        if (t[std::size_t(i)] == ch) return std::uint8_t(0x20 + i);
    }
    return 0;
}

}  // namespace tidewire::vt
