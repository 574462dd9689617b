// The demo device's VT220 screen: a title line with a clock, a framed log that scrolls inside a
// scrolling region (bold, reverse, underline, DEC line drawing), and a line showing what the
// device received. Produces bytes only; the caller writes them to the pty.
#pragma once

#include <ctime>
#include <deque>
#include <string>

namespace devsim {

class DemoScreen {
public:
    explicit DemoScreen(std::string com);

    // The whole screen, from a cleared display up.
    std::string fullRedraw(std::time_t now) const;
    // One second passed: the clock moves and one new log line scrolls in.
    std::string tick(std::time_t now);
    // Bytes came from the port: the received line is updated (0x17 also asks for fullRedraw).
    std::string received(const char* data, std::size_t size);

private:
    std::string logLine(std::time_t now);
    std::string titleLine(std::time_t now) const;
    std::string receivedLine() const;

    std::string m_com;
    std::deque<std::string> m_log;   // rendered lines, oldest first, at most the region's height
    std::string m_received;          // shown text of the latest bytes from the port
    unsigned m_serial = 0;           // drives the simulated readings
};

}  // namespace devsim
