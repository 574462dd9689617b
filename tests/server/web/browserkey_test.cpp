// The page's key messages and the Qt key events they stand for, as tables.
#include "server/web/browserkey.h"

#include <gtest/gtest.h>

#include <Qt>

namespace {

TEST(BrowserKey, MessagesAreReadStrictly)
{
    const auto key = parseBrowserKey(R"({"type":"key","key":"c","code":"KeyC","ctrl":true,"repeat":true})");
    ASSERT_TRUE(key);
    EXPECT_EQ("c", key->key);
    EXPECT_EQ("KeyC", key->code);
    EXPECT_TRUE(key->ctrl);
    EXPECT_FALSE(key->shift || key->alt || key->meta);
    EXPECT_TRUE(key->repeat);
    for (const char* message : {"", "{", "[]", R"({"type":"text","key":"a"})", R"({"type":"key"})", R"({"type":"key","key":""})",
                                R"({"type":"key","key":1})", R"({"type":"key","key":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})"})
        EXPECT_FALSE(parseBrowserKey(message)) << message;
}

TEST(BrowserKey, KeysAreTheQtKeysTheTerminalWindowGets)
{
    struct Case {
        BrowserKey key;
        int qtKey;
        int modifiers;
        std::u16string text;
    } cases[] = {
        {{"a", "KeyA"}, Qt::Key_A, 0, u"a"},
        {{"A", "KeyA", true}, Qt::Key_A, Qt::ShiftModifier, u"A"},
        {{"c", "KeyC", false, true}, Qt::Key_C, Qt::ControlModifier, u"c"},
        {{"[", "BracketLeft", false, true}, Qt::Key_BracketLeft, Qt::ControlModifier, u"["},
        {{" ", "Space"}, Qt::Key_Space, 0, u" "},
        {{"\u00e9", "KeyE"}, 0xC9, 0, u"\u00e9"},
        {{"\u20ac", "KeyE", false, false, true}, 0x20AC, Qt::AltModifier, u"\u20ac"},
        {{"\U0001F600", ""}, 0x1F600, 0, u"\U0001F600"},
        {{"ArrowUp", "ArrowUp"}, Qt::Key_Up, 0, u""},
        {{"ArrowLeft", "ArrowLeft", true}, Qt::Key_Left, Qt::ShiftModifier, u""},
        {{"F", "KeyF", true}, Qt::Key_F, Qt::ShiftModifier, u"F"},
        {{"F1", "F1"}, Qt::Key_F1, 0, u""},
        {{"F6", "F6", false, true}, Qt::Key_F6, Qt::ControlModifier, u""},
        {{"F20", "F20"}, Qt::Key_F20, 0, u""},
        {{"Enter", "Enter"}, Qt::Key_Return, 0, u""},
        {{"Enter", "NumpadEnter"}, Qt::Key_Enter, Qt::KeypadModifier, u""},
        {{"5", "Numpad5"}, Qt::Key_5, Qt::KeypadModifier, u"5"},
        {{"Clear", "Numpad5"}, Qt::Key_Clear, Qt::KeypadModifier, u""},
        {{"ArrowUp", "Numpad8"}, Qt::Key_Up, Qt::KeypadModifier, u""},
        {{"Escape", "Escape"}, Qt::Key_Escape, 0, u""},
        {{"Backspace", "Backspace"}, Qt::Key_Backspace, 0, u""},
        {{"Tab", "Tab", true}, Qt::Key_Tab, Qt::ShiftModifier, u""},
    };
    for (const Case& c : cases) {
        const auto press = qtKeyPressOf(c.key);
        ASSERT_TRUE(press) << c.key.key;
        EXPECT_EQ(c.qtKey, press->key) << c.key.key;
        EXPECT_EQ(c.modifiers, press->modifiers) << c.key.key;
        EXPECT_EQ(c.text, press->text) << c.key.key;
    }
    for (const char* key : {"Shift", "Control", "Dead", "Unidentified", "F0", "F36", "AudioVolumeUp", "ab", "\x01"})
        EXPECT_FALSE(qtKeyPressOf({key, ""})) << key;
}

}  // namespace
