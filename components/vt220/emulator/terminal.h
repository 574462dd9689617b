// The VT52/VT100/VT220 terminal: host bytes in (write), screen image out (screen), keys in
// (keyPress, typeText), and everything the terminal sends or signals out through TerminalEvents.
//
// Principles of operation: write() runs the bytes through the parser into the terminal state,
// which changes the screen and marks damage; replies to the host's queries, answerback and key
// bytes go to TerminalEvents::sendToHost at once, printer bytes to TerminalEvents::print. The
// terminal never blocks, never allocates per byte, and any byte stream is safe to write. Settings
// are the terminal's set-up: the state starts from them and a hard reset (RIS) returns to them.
// Callbacks must not call back into the terminal; a host that loops bytes back queues them.
#pragma once

#include "components/vt220/emulator/keyboard.h"
#include "components/vt220/emulator/screen.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tidewire::vt {

// Emulation level: VT220 with 7-bit or 8-bit controls in what it sends, VT100 or VT52.
enum class Emulation : std::uint8_t { VT52, VT100, VT220_7Bit, VT220_8Bit };
enum class ScrollMode : std::uint8_t { Jump, Smooth };  // DECSCLM's start value
enum class BellMode : std::uint8_t { Beep, Flash };     // for the widget: beep or flash on bell()
enum class BackspaceKey : std::uint8_t { DEL, BS };
enum class EndOfLine : std::uint8_t { LF, CR };         // what Return sends (CR LF under LNM)
enum class PrintMode : std::uint8_t { Normal, Transparent };
// How host bytes from 0x80 read: DEC's 8-bit controls and graphic sets, or UTF-8 (characters of
// any script, wide and combining ones; 8-bit C1 controls are not recognised, the 7-bit ESC forms
// are; the character sets still apply to ASCII; keys, answerback and printer speak UTF-8 too).
enum class Encoding : std::uint8_t { Dec, Utf8 };
// Keyboard language: the national set typed and shown under DECNRCM, and the ?26n report.
enum class Nationality : std::uint8_t {
    NorthAmerican, British, Dutch, Finnish, French, FrenchCanadian, German, Italian,
    NorwegianDanish, Spanish, Swedish, Swiss,
};

// The terminal's set-up. Sizes out of range are clamped to Screen's limits.
struct Settings {
    Emulation emulation = Emulation::VT220_8Bit;
    bool autoWrap = true;                    // DECAWM at start
    bool localEcho = false;                  // SRM reset at start: typed bytes also shown
    ScrollMode scroll = ScrollMode::Jump;
    bool inverseVideo = false;               // DECSCNM at start
    BellMode bell = BellMode::Beep;
    int rows = 24;
    int cols = 80;
    int scrollback = 72;                     // history lines
    bool displayControls = false;            // controls shown instead of acted on
    bool keypadApplication = false;          // DECKPAM at start
    bool cursorKeysApplication = false;      // DECCKM at start
    BackspaceKey backspace = BackspaceKey::DEL;
    EndOfLine endOfLine = EndOfLine::LF;
    std::string answerback;                  // as set up, escapes not yet decoded
    KeyboardType keyboard = KeyboardType::Enhanced;
    KeypadLayout keypad = KeypadLayout::DEC;
    Nationality nationality = Nationality::NorthAmerican;
    // Normal: printed screen lines are plain ISO-8859-1 text for a page printer. Transparent:
    // the printer gets what a DEC printer expects (character-set designators, 8-bit codes).
    // Printer controller bytes always pass through untouched.
    PrintMode printMode = PrintMode::Normal;
    Encoding encoding = Encoding::Dec;

    bool operator==(const Settings&) const = default;
};

enum class PrinterStatus : std::uint8_t { Ready, NotReady, None };

enum class ErrorCode : std::uint16_t {
    PrinterUnavailable = 1,  // bytes for the printer were dropped
};

// Everything the terminal reports out. Every function has a do-nothing default.
class TerminalEvents {
public:
    virtual ~TerminalEvents() = default;
    // Bytes towards the host: keys, answerback, replies to queries.
    virtual void sendToHost(std::string_view bytes) { (void)bytes; }
    virtual void bell() {}
    // Bytes for the printer; false when it cannot take them (they are dropped, error() follows).
    // print() has what the user started (printScreen()), printFromHost() what the host's output
    // started (printer controller, auto print, its print requests); by default both alike.
    virtual bool print(std::string_view bytes) { (void)bytes; return false; }
    virtual bool printFromHost(std::string_view bytes) { return print(bytes); }
    virtual PrinterStatus printerStatus() { return PrinterStatus::None; }
    virtual void error(ErrorCode code, std::string_view message) { (void)code; (void)message; }
    // The screen changed size (DECCOLM, a level change, resize()).
    virtual void resized(int cols, int rows) { (void)cols; (void)rows; }
    // A mode in Modes changed (cursor shown, screen reversed, keypad, keyboard locked...).
    virtual void modesChanged() {}
};

struct Cursor {
    int row = 0;
    int col = 0;
    bool visible = true;
};

// The terminal's modes as they stand now.
struct Modes {
    Emulation emulation = Emulation::VT220_8Bit;  // VT52 while DECANM is reset
    bool keyboardLocked = false;      // KAM
    bool insert = false;              // IRM
    bool localEcho = false;           // SRM reset
    bool newLine = false;             // LNM
    bool cursorKeysApplication = false;  // DECCKM
    bool keypadApplication = false;   // DECKPAM
    bool columns132 = false;          // DECCOLM
    bool smoothScroll = false;        // DECSCLM
    bool reverseScreen = false;       // DECSCNM
    bool originMode = false;          // DECOM
    bool autoWrap = true;             // DECAWM
    bool autoRepeat = true;           // DECARM
    bool cursorVisible = true;        // DECTCEM
    bool nationalReplacement = false; // DECNRCM
    bool displayControls = false;
    bool printerController = false;   // CSI 5 i
    bool autoPrint = false;           // CSI ? 5 i
    bool userKeysLocked = false;      // DECUDK lock
};

class Terminal {
public:
    explicit Terminal(const Settings& settings = {}, TerminalEvents* events = nullptr);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void setEvents(TerminalEvents* events);
    const Settings& settings() const;
    // A set-up change: takes effect now for level, modes the settings name, size and history,
    // without clearing the screen.
    void setSettings(const Settings& settings);

    // Host output. Sequences and strings may be split anywhere across calls.
    void write(const char* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

    const Screen& screen() const;
    void clearDamage();
    Cursor cursor() const;
    Modes modes() const;

    // New screen size (clamped); content kept as Screen::resize says.
    void resize(int cols, int rows);

    // Keys. Each returns true when bytes went to the host. A locked keyboard (KAM) sends
    // nothing; auto-repeats are dropped while DECARM is reset; with local echo the bytes are
    // also shown. Shifted F6..F20 send their user-defined keys.
    bool keyPress(Key key, Modifiers mods = {}, bool autoRepeat = false);
    // A PC key through the keyboard and keypad layouts of the settings (see mapPcKey).
    bool pcKeyPress(PcKey key, Modifiers mods = {}, bool numLock = true, bool autoRepeat = false);
    // Typed or pasted text: ASCII and ISO-8859-1 characters (and DEC multinational ones) as the
    // level and national mode allow; C0 controls as they are; others are dropped. In utf-8
    // outside national mode every character but the C1 controls goes out in UTF-8.
    bool typeText(std::u32string_view text);
    // Bytes sent as if typed (key-definition strings).
    bool typeBytes(std::string_view bytes);
    // While `into` is set, what keys and typed text send is appended to it instead (nothing goes
    // to the host, nothing is echoed): this terminal's keyboard for a typist elsewhere, with its
    // modes, layouts, user-defined keys, lock and encoding. Null ends it.
    void captureTyped(std::string* into);

    void hardReset();   // RIS: back to the settings, screen cleared
    void softReset();   // DECSTR
    void printScreen(); // the Print Screen key: as CSI i

    // This terminal as host output: written into a freshly reset terminal of the same size and
    // set-up, it gives the same screen, modes, character sets, margins, tab stops, saved cursor
    // and cursor, preceded by the last `historyLines` lines of the history. For a viewer who
    // starts watching now. What is not reproduced: user-defined keys' texts (only their lock), a
    // sequence or string still in progress (see betweenSequences()), the printer's pending bytes.
    std::string snapshot(int historyLines = 0) const;
    // No escape sequence, string or printer-controller ending is half-read, so a snapshot taken
    // now is followed exactly by the bytes written after it.
    bool betweenSequences() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The answerback text of the settings decoded: ^X (X of code 64..95, a lower-case letter as its
// capital) is X's code minus 64, ^^ is a caret, \ooo (three octal digits) that byte, \\ a
// backslash; anything else stands for itself: in utf-8 a character from 0x80 (the text is
// ISO-8859-1, as the settings file is) in its UTF-8 form, while \ooo stays that one byte.
std::string decodeAnswerback(std::string_view text, Encoding encoding = Encoding::Dec);

}  // namespace tidewire::vt
