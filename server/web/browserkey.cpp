// The browser's key names and Qt's keys side by side.
#include "server/web/browserkey.h"

#include <QChar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <Qt>

namespace {

struct NamedKey {
    const char* name;
    int qtKey;
};

// Keys with a name in KeyboardEvent.key that a terminal's keyboard has.
constexpr NamedKey kNamedKeys[] = {
    {"ArrowUp", Qt::Key_Up},         {"ArrowDown", Qt::Key_Down},   {"ArrowLeft", Qt::Key_Left},
    {"ArrowRight", Qt::Key_Right},   {"Home", Qt::Key_Home},        {"End", Qt::Key_End},
    {"PageUp", Qt::Key_PageUp},      {"PageDown", Qt::Key_PageDown}, {"Insert", Qt::Key_Insert},
    {"Delete", Qt::Key_Delete},      {"Backspace", Qt::Key_Backspace}, {"Tab", Qt::Key_Tab},
    {"Enter", Qt::Key_Return},       {"Escape", Qt::Key_Escape},    {"NumLock", Qt::Key_NumLock},
    {"Clear", Qt::Key_Clear},
};

constexpr std::size_t kMaxField = 32;  // longer than any key name or code

}  // namespace

std::optional<BrowserKey> parseBrowserKey(std::string_view message)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(message.data(), qsizetype(message.size())));
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("type")).toString() != QLatin1String("key"))
        return std::nullopt;
    BrowserKey key;
    key.key = object.value(QLatin1String("key")).toString().toStdString();
    key.code = object.value(QLatin1String("code")).toString().toStdString();
    if (key.key.empty() || key.key.size() > kMaxField || key.code.size() > kMaxField)
        return std::nullopt;
    key.shift = object.value(QLatin1String("shift")).toBool();
    key.ctrl = object.value(QLatin1String("ctrl")).toBool();
    key.alt = object.value(QLatin1String("alt")).toBool();
    key.meta = object.value(QLatin1String("meta")).toBool();
    key.repeat = object.value(QLatin1String("repeat")).toBool();
    return key;
}

std::optional<QtKeyPress> qtKeyPressOf(const BrowserKey& key)
{
    QtKeyPress press;
    press.autoRepeat = key.repeat;
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, key.shift);
    modifiers.setFlag(Qt::ControlModifier, key.ctrl);
    modifiers.setFlag(Qt::AltModifier, key.alt);
    modifiers.setFlag(Qt::MetaModifier, key.meta);
    modifiers.setFlag(Qt::KeypadModifier, key.code.rfind("Numpad", 0) == 0);
    press.modifiers = modifiers.toInt();
    if (key.code == "NumpadEnter") {
        press.key = Qt::Key_Enter;
        return press;
    }
    for (const NamedKey& named : kNamedKeys)
        if (key.key == named.name) {
            press.key = named.qtKey;
            return press;
        }
    // F1..F35: Qt's function keys are consecutive.
    if (key.key.size() >= 2 && key.key.size() <= 3 && key.key[0] == 'F') {
        const int number = QString::fromStdString(key.key.substr(1)).toInt();
        if (number >= 1 && number <= 35 && key.key[1] != '0') {
            press.key = Qt::Key_F1 + number - 1;
            return press;
        }
        // "F" alone, or F with other letters, is a character key or a name we do not know.
    }
    // A character key: its one character (a name longer than that is a key we have no use for).
    const QString text = QString::fromStdString(key.key);
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1)
        return std::nullopt;
    const char32_t ch = points.front();
    if (ch < 0x20 || ch == 0x7F)
        return std::nullopt;
    // Qt names a character key by its upper-case character (Key_A is 'A', Key_BracketLeft '[').
    press.key = static_cast<int>(QChar::toUpper(ch));
    press.text = text.toStdU16String();
    return press;
}
