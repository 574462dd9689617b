// The terminal state behind Terminal: the parser's actions applied to a screen with the VT52,
// VT100 and VT220 semantics (cursor, margins, tabs, attributes, modes, character sets, reports,
// user-defined keys, printer). Its parts live in terminal_*.cpp, one concern each.
#pragma once

#include "components/vt220/emulator/charsets.h"
#include "components/vt220/emulator/parser.h"
#include "components/vt220/emulator/terminal.h"
#include "components/vt220/emulator/udk.h"

#include <array>
#include <string>
#include <vector>

namespace tidewire::vt {

class TerminalState final : public ParserActions {
public:
    TerminalState(const Settings& settings, TerminalEvents* events);

    // ---- the public operations (terminal.cpp forwards) ----
    void setEvents(TerminalEvents* events) { m_events = events ? events : &m_noEvents; }
    const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings);
    void write(const std::uint8_t* data, std::size_t size);
    Screen& screen() { return m_screen; }
    Cursor cursor() const { return Cursor{m_row, m_col, m_cursorVisible}; }
    Modes modes() const;
    void resize(int cols, int rows);
    bool keyPress(Key key, Modifiers mods, bool autoRepeat);
    bool typeText(std::u32string_view text);
    bool typeBytes(std::string_view bytes);
    void captureTyped(std::string* into) { m_typedCapture = into; }
    void hardReset();
    void softReset();
    // The Print Screen key (the user's) or the host's CSI i.
    void printScreen(bool forUser = false);
    // terminal_snapshot.cpp
    std::string snapshot(int historyLines) const;
    bool betweenSequences() const;

    // ---- ParserActions ----
    void print(const std::uint8_t* bytes, std::size_t size) override;
    void printUnicode(const char32_t* chars, std::size_t count) override;
    void execute(std::uint8_t control) override;
    void escDispatch(const Sequence& seq) override;
    void csiDispatch(const Sequence& seq) override;
    void dcsHook(const Sequence& seq) override;
    void dcsPut(const std::uint8_t* bytes, std::size_t size) override;
    void dcsUnhook(bool complete) override;
    void vt52Dispatch(char final) override;
    void vt52CursorPosition(int row, int col) override;

private:
    // What DECSC saves and DECRC restores.
    struct Saved {
        int row = 0;
        int col = 0;
        bool pendingWrap = false;
        std::uint8_t attrs = AttrNone;
        bool originMode = false;
        Charset g[4] = {Charset::Ascii, Charset::Ascii, Charset::DecSupplemental, Charset::DecSupplemental};
        int gl = 0;
        int gr = 2;
    };

    // terminal_state.cpp: level, resets, the write loop, characters and controls
    void setLevel(Emulation level);
    void enterVt52();
    void applyEncoding();
    bool atVt220() const { return m_level == Emulation::VT220_7Bit || m_level == Emulation::VT220_8Bit; }
    // utf-8 sends 7-bit controls only: an 8-bit one would be a malformed character to the host.
    bool send8Bit() const { return m_level == Emulation::VT220_8Bit && !m_vt52 && !utf8(); }
    bool utf8() const { return m_settings.encoding == Encoding::Utf8; }
    void resetModes();
    void resetCharsets();
    void updateTables();
    char32_t mapGraphic(std::uint8_t byte);
    void putChar(char32_t ch, bool wide = false);
    void joinMark(char32_t mark);
    int lineWidth(int row) const;
    void lineFeed();
    void reverseIndex();
    void newLine();
    void carriageReturn() { m_col = 0; m_pendingWrap = false; }
    void backspace();
    void tab(int count);
    void bell();
    void moveTo(int row, int col);
    void clampCursor();
    void saveCursor();
    void restoreCursor();
    void alignmentPattern();
    void setLineAttr(LineAttr attr);
    void setColumns(int cols);
    void resizeTabs();
    void modesChanged() { m_events->modesChanged(); }
    std::size_t displayControls(const std::uint8_t* data, std::size_t size);

    // terminal_csi.cpp: control sequences
    void cursorSequence(const Sequence& seq);
    void eraseSequence(const Sequence& seq);
    void editSequence(const Sequence& seq);
    void setModes(const Sequence& seq, bool on);
    void setAnsiMode(int mode, bool on);
    void setDecMode(int mode, bool on);
    void selectRendition(const Sequence& seq);
    void setMargins(const Sequence& seq);
    void clearTabs(int which);
    void selectConformance(const Sequence& seq);
    void designate(const Sequence& seq);

    // terminal_reports.cpp: answers to the host
    void reply(std::string_view body);  // CSI + body in 7- or 8-bit form
    std::string csi() const { return send8Bit() ? "\x9B" : "\x1B["; }
    std::string ss3() const { return send8Bit() ? "\x8F" : "\x1BO"; }
    void deviceAttributes(const Sequence& seq);
    void deviceStatus(const Sequence& seq);
    void terminalParameters(const Sequence& seq);
    void answerback();
    void identify();

    // terminal_printer.cpp
    void mediaCopy(const Sequence& seq);
    std::size_t printerController(const std::uint8_t* data, std::size_t size);
    // Printing the host started goes out as printFromHost, the user's as print.
    void toPrinter(std::string_view bytes, bool forUser = false);
    std::string printableLine(int row) const;
    void printLines(int first, int last, bool forUser = false);
    void autoPrintLine();

    // terminal_keys.cpp
    std::string keyBytes(Key key, Modifiers mods) const;
    std::string functionKeyBytes(Key key) const;
    std::string keypadBytes(Key key) const;
    bool sendTyped(std::string_view bytes);

    Settings m_settings;
    TerminalEvents m_noEvents;
    TerminalEvents* m_events;
    Screen m_screen;
    Parser m_parser{*this};
    UserKeys m_userKeys;

    // level
    Emulation m_level = Emulation::VT220_8Bit;
    bool m_vt52 = false;
    bool m_vt52Graphics = false;
    int m_baseCols = 80;  // the set-up width, which a hard reset returns to after DECCOLM

    // cursor and rendition
    int m_row = 0;
    int m_col = 0;
    bool m_pendingWrap = false;
    std::uint8_t m_attrs = AttrNone;
    Saved m_saved;

    // character sets
    Charset m_g[4] = {Charset::Ascii, Charset::Ascii, Charset::DecSupplemental, Charset::DecSupplemental};
    int m_gl = 0;
    int m_gr = 2;
    int m_singleShift = 0;  // 2 or 3 for the next character only
    std::array<char32_t, 256> m_map = {};  // graphic byte to character through GL and GR

    // margins and tabs
    int m_top = 0;
    int m_bottom = 0;
    std::vector<bool> m_tabs;

    // modes
    bool m_keyboardLocked = false;
    std::string* m_typedCapture = nullptr;  // not owned; see Terminal::captureTyped
    bool m_insert = false;
    bool m_localEcho = false;
    bool m_newLine = false;
    bool m_cursorKeysApp = false;
    bool m_keypadApp = false;
    bool m_smoothScroll = false;
    bool m_reverseScreen = false;
    bool m_originMode = false;
    bool m_autoWrap = true;
    bool m_autoRepeat = true;
    bool m_cursorVisible = true;
    bool m_nationalMode = false;
    bool m_displayControls = false;
    int m_displayExit = 0;  // bytes of CSI 3 l matched while controls are displayed
    Utf8Decoder m_displayDecoder;  // utf-8 while controls are displayed

    // printer
    bool m_printerController = false;
    bool m_autoPrint = false;
    bool m_printFormFeed = false;
    bool m_printFullScreen = true;
    std::string m_printerHeld;  // a possible end of the printer controller, not yet decided
    std::string m_printerOut;

    // a DCS being read: DECUDK, or something we ignore
    bool m_inUdk = false;
};

}  // namespace tidewire::vt
