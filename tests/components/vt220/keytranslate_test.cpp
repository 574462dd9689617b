// Key translation as a table: each key event's fields and the key map in, the action out; then
// the actions carried into a terminal give the bytes the host gets.
#include "components/vt220/keytranslate.h"

#include <gtest/gtest.h>

namespace {

using namespace tidewire::vt220;
namespace vt = tidewire::vt;
using Kind = KeyAction::Kind;

struct KeyCase {
    const char* name;
    KeyPress press;
    Kind kind;
    std::string bytes {};    // Bytes
    vt::PcKey pcKey {};   // PcKey
    std::u32string text {};  // Text
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

TEST(KeyTranslate, EachKeyEventGivesItsAction)
{
    KeyMap keyMap;
    ASSERT_TRUE(keyMap.define(0x70, "f1 text"));  // F1
    ASSERT_TRUE(keyMap.define('Q', "q text"));
    ASSERT_TRUE(keyMap.define(0x2D, "insert text"));
    const KeyCase cases[] = {
        {"Ctrl+Insert copies, ahead of its definition", {Qt::Key_Insert, kCtrl, {}}, Kind::Copy},
        {"Ctrl+Shift+C copies", {Qt::Key_C, kCtrl | kShift, QStringLiteral("\x03")}, Kind::Copy},
        {"Shift+Insert pastes", {Qt::Key_Insert, kShift, {}}, Kind::Paste},
        {"Ctrl+Shift+V pastes", {Qt::Key_V, kCtrl | kShift, QStringLiteral("\x16")}, Kind::Paste},
        {"a defined function key sends its text", {Qt::Key_F1, kNone, {}}, Kind::Bytes, "f1 text"},
        {"a defined letter sends its text", {Qt::Key_Q, kNone, QStringLiteral("q")}, Kind::Bytes, "q text"},
        {"a defined Insert sends its text", {Qt::Key_Insert, kNone, {}}, Kind::Bytes, "insert text"},
        {"an undefined function key is a PC key", {Qt::Key_F2, kNone, {}}, Kind::PcKey, {}, vt::PcKey::F2},
        {"the keypad's 5 is its own key", {Qt::Key_5, kKeypad, QStringLiteral("5")}, Kind::PcKey, {}, vt::PcKey::Kp5},
        {"the keypad without Num Lock", {Qt::Key_Home, kKeypad, {}}, Kind::PcKey, {}, vt::PcKey::Kp7},
        {"the main block's Home", {Qt::Key_Home, kNone, {}}, Kind::PcKey, {}, vt::PcKey::Home},
        {"keypad Enter", {Qt::Key_Enter, kKeypad, {}}, Kind::PcKey, {}, vt::PcKey::KpEnter},
        {"Return", {Qt::Key_Return, kNone, QStringLiteral("\r")}, Kind::PcKey, {}, vt::PcKey::Return},
        {"Ctrl+W is 0x17 whatever the text", {Qt::Key_W, kCtrl, {}}, Kind::Bytes, "\x17"},
        {"Ctrl+Space is NUL", {Qt::Key_Space, kCtrl, {}}, Kind::Bytes, std::string(1, '\0')},
        {"Ctrl+[ is ESC", {Qt::Key_BracketLeft, kCtrl, {}}, Kind::Bytes, "\x1b"},
        {"Ctrl+_ is US", {Qt::Key_Underscore, kCtrl, {}}, Kind::Bytes, "\x1f"},
        {"Ctrl+Alt+W is the text", {Qt::Key_W, kCtrl | Qt::AltModifier, QStringLiteral("w")}, Kind::Text, {}, {}, U"w"},
        {"a letter types its text", {Qt::Key_A, kNone, QStringLiteral("a")}, Kind::Text, {}, {}, U"a"},
        {"a Latin-1 letter", {Qt::Key_Eacute, kNone, QStringLiteral("\u00e9")}, Kind::Text, {}, {}, U"\u00e9"},
        {"a key without text does nothing", {Qt::Key_Shift, kShift, {}}, Kind::None},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyAction action = translateKey(c.press, keyMap);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.bytes, c.bytes);
        if (c.kind == Kind::PcKey) {
            EXPECT_EQ(action.pcKey, c.pcKey);
        }
        EXPECT_EQ(action.text, c.text);
    }
}

TEST(KeyTranslate, ActionsReachTheHostAsTheTerminalEncodesThem)
{
    struct Host : vt::TerminalEvents {
        std::string bytes;
        void sendToHost(std::string_view sent) override { bytes += sent; }
    } host;
    vt::Terminal terminal({}, &host);
    const KeyMap none;
    const KeyPress presses[] = {
        {Qt::Key_A, kNone, QStringLiteral("a")},
        {Qt::Key_W, kCtrl, {}},
        {Qt::Key_Up, kShift, {}, true},  // modifiers and auto-repeat pass to the emulator
        {Qt::Key_Backspace, kNone, {}},
        {Qt::Key_Insert, kCtrl, {}},     // copy: nothing for the host
    };
    for (const KeyPress& press : presses)
        sendKeyAction(terminal, translateKey(press, none), true);
    EXPECT_EQ(host.bytes, "a\x17\x9b" "A\x7f");
}

// The same keys taken as bytes for a typist elsewhere: what would go out, but nothing sent and,
// with local echo on, nothing shown; a locked keyboard gives nothing.
TEST(KeyTranslate, ActionBytesAreWhatWouldBeSentWithNothingSentOrEchoed)
{
    struct Host : vt::TerminalEvents {
        std::string bytes;
        void sendToHost(std::string_view sent) override { bytes += sent; }
    } host;
    vt::Settings echoing;
    echoing.localEcho = true;
    vt::Terminal terminal(echoing, &host);
    const KeyMap none;
    std::string taken;
    for (const KeyPress& press : {KeyPress {Qt::Key_A, kNone, QStringLiteral("a")}, KeyPress {Qt::Key_W, kCtrl, {}},
                                  KeyPress {Qt::Key_Up, kNone, {}}, KeyPress {Qt::Key_Insert, kCtrl, {}}})
        taken += keyActionBytes(terminal, translateKey(press, none), true);
    EXPECT_EQ(taken, "a\x17\x9b" "A");
    EXPECT_EQ(host.bytes, "");
    EXPECT_EQ(terminal.screen().text(0), "") << "nothing echoed";
    terminal.write("\x1b[2h");  // KAM: the keyboard locked
    EXPECT_EQ(keyActionBytes(terminal, translateKey({Qt::Key_A, kNone, QStringLiteral("a")}, none), true), "");
    terminal.write("\x1b[2l");
    sendKeyAction(terminal, translateKey({Qt::Key_B, kNone, QStringLiteral("b")}, none), true);
    EXPECT_EQ(host.bytes, "b") << "keys are sent again once the capture is over";
}

// In utf-8 typed text goes out in UTF-8 (and the cursor keys in 7 bits).
TEST(KeyTranslate, TypedTextReachesAUtf8HostInUtf8)
{
    struct Host : vt::TerminalEvents {
        std::string bytes;
        void sendToHost(std::string_view sent) override { bytes += sent; }
    } host;
    vt::Settings utf8;
    utf8.encoding = vt::Encoding::Utf8;
    vt::Terminal terminal(utf8, &host);
    const KeyMap none;
    const KeyPress presses[] = {
        {Qt::Key_Eacute, kNone, QStringLiteral("\u00E9")},
        {Qt::Key_unknown, kNone, QStringLiteral("\u65E5")},
        {Qt::Key_Up, kNone, {}},
    };
    for (const KeyPress& press : presses)
        sendKeyAction(terminal, translateKey(press, none), true);
    EXPECT_EQ(host.bytes, "\xc3\xa9\xe6\x97\xa5\x1b[A");
}

}  // namespace
