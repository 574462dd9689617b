// Renders the demo screen with VT220 controls: CUP, DECSTBM, SGR 1/4/7, DECSC/DECRC, ESC ( 0.
#include "tools/tidewire-devsim/demoscreen.h"

#include <cstdio>

namespace devsim {

namespace {

constexpr int kWidth = 80;
constexpr int kLogTop = 3;       // first row of the scrolling log
constexpr int kLogBottom = 21;   // last row of the scrolling log
constexpr std::size_t kLogRows = kLogBottom - kLogTop + 1;
constexpr std::size_t kReceivedShown = kWidth - 12;

const std::string kEsc = "\x1b";
const std::string kCsi = "\x1b[";
const std::string kGraphics = "\x1b(0";   // DEC special graphics into G0
const std::string kAscii = "\x1b(B";
const std::string kPlain = "\x1b[m";

std::string at(int row, int column) { return kCsi + std::to_string(row) + ";" + std::to_string(column) + "H"; }

std::string clockText(std::time_t now)
{
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string hhmmss(std::time_t now) { return clockText(now).substr(11); }

// A horizontal rule of DEC line drawing between two corner characters.
std::string rule(char left, char right)
{
    return kGraphics + left + std::string(kWidth - 2, 'q') + right + kAscii;
}

struct Reading {
    const char* name;
    const char* unit;
    unsigned scale;
};

constexpr Reading kReadings[] = {
    {"Pump 3 pressure", "bar", 10},
    {"Tank 1 level", "%", 100},
    {"Line voltage", "V", 240},
    {"Boiler temperature", "C", 95},
    {"Conveyor speed", "m/s", 4},
};

}  // namespace

DemoScreen::DemoScreen(std::string com) : m_com(std::move(com)) {}

std::string DemoScreen::titleLine(std::time_t now) const
{
    std::string title = " Tidewire simulated device on " + m_com;
    const std::string clock = clockText(now) + " ";
    title.resize(kWidth - clock.size(), ' ');
    return kCsi + "1;7m" + title + clock + kPlain;
}

std::string DemoScreen::logLine(std::time_t now)
{
    const unsigned n = m_serial++;
    const Reading& r = kReadings[n % std::size(kReadings)];
    const unsigned level = (n * 37 + 11) % 21;  // 0..20, drawn as a bar
    const unsigned value = r.scale * level / 20;
    const char* tag = level > 17 ? "ALRM" : level > 13 ? "WARN" : " OK ";
    const std::string tagStyle = level > 17 ? "7" : level > 13 ? "1" : "0";

    char reading[48];
    std::snprintf(reading, sizeof reading, "%-20s", r.name);
    char number[24];
    std::snprintf(number, sizeof number, "%4u %-3s", value, r.unit);
    // Visible: "x " 8 " [" 4 "] " 20 " " 8 " " bar(20) ... "x"
    std::string line = kGraphics + "x" + kAscii + " " + kCsi + "1m" + hhmmss(now) + kPlain + " ["
        + kCsi + tagStyle + "m" + tag + kPlain + "] " + reading + " " + kCsi + "4m" + number + kPlain + " "
        + kGraphics + std::string(level, 'a') + std::string(20 - level, '~') + kAscii;
    const int visible = 2 + 8 + 2 + 4 + 2 + 20 + 1 + 8 + 1 + 20;
    line += std::string(static_cast<std::size_t>(kWidth - 1 - visible), ' ') + kGraphics + "x" + kAscii;
    m_log.push_back(line);
    if (m_log.size() > kLogRows)
        m_log.pop_front();
    return line;
}

std::string DemoScreen::receivedLine() const
{
    return at(23, 1) + kCsi + "2K" + " " + kCsi + "4m" + "Received:" + kPlain + " " + m_received;
}

std::string DemoScreen::fullRedraw(std::time_t now) const
{
    const std::string border = kGraphics + "x" + kAscii + std::string(kWidth - 2, ' ') + kGraphics + "x" + kAscii;
    std::string out = kPlain + kAscii + kCsi + "r" + kCsi + "2J" + at(1, 1) + titleLine(now);
    out += at(2, 1) + rule('l', 'k');
    for (std::size_t row = 0; row < kLogRows; ++row) {
        // The newest lines sit at the bottom of the region, as they scrolled in.
        const std::size_t blank = kLogRows - m_log.size();
        out += at(static_cast<int>(kLogTop + row), 1) + (row < blank ? border : m_log[row - blank]);
    }
    out += at(kLogBottom + 1, 1) + rule('m', 'j');
    out += receivedLine();
    out += at(24, 1) + " Ctrl+W (0x17) redraws this screen; other keys are shown above.";
    out += kCsi + std::to_string(kLogTop) + ";" + std::to_string(kLogBottom) + "r" + at(24, 1);
    return out;
}

std::string DemoScreen::tick(std::time_t now)
{
    std::string out = kEsc + "7" + at(1, 1) + titleLine(now);
    out += at(kLogBottom, 1) + "\n" + at(kLogBottom, 1) + logLine(now);
    return out + kEsc + "8";
}

std::string DemoScreen::received(const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c < 0x7f) {
            m_received += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            m_received += hex;
        }
    }
    if (m_received.size() > kReceivedShown)
        m_received.erase(0, m_received.size() - kReceivedShown);
    return kEsc + "7" + receivedLine() + kEsc + "8";
}

}  // namespace devsim
