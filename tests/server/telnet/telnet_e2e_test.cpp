// The telnet door of the real BKVT100Serv with clients no one here wrote: pyserial's rfc2217://
// client and Debian's telnet in a pty; and a client that breaks the stream is dropped alone.
#include "tests/server/serverfixture.h"
#include "tests/support/childprocess.h"

#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

constexpr unsigned kDoor = 2217;

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::string everyByte(int from, int rounds)
{
    std::string bytes;
    for (int round = 0; round < rounds; ++round)
        for (int b = from; b < 256; ++b)
            bytes += static_cast<char>(b);
    return bytes;
}

class TelnetDoor : public ServerTest {
protected:
    void startWithDoor(bool remoteLineControl)
    {
        std::ofstream(prefix.file("server.ini"))
            << "[Telnet]\nPort=" << kDoor << "\nRemoteLineControl=" << (remoteLineControl ? 1 : 0) << "\n";
        start();
    }

    // The line as the device's side of the pty sees it (the pty's one set of settings).
    termios line() const
    {
        termios tio {};
        EXPECT_EQ(0, tcgetattr(com1.deviceFd(), &tio));
        return tio;
    }
    speed_t speed() const
    {
        const termios tio = line();
        return cfgetospeed(&tio);
    }

    // A raw client on 5023 that the server has taken.
    std::unique_ptr<Client> rawClient() { return std::move(connect(1).front()); }
};

// pyserial driven step by step through a FIFO; each step's answer is a line of its output.
class PySerial {
public:
    PySerial() : m_folder(makeTempFolder("tidewire-pyserial")), m_fifo(makeCommandFifo(m_folder + "/steps"))
    {
        m_pid = startChild({"/usr/bin/python3", std::string(TIDEWIRE_TELNET_TESTS) + "/rfc2217_client.py",
                            std::to_string(kDoor), m_folder + "/steps"},
                           {"PATH=/usr/bin:/bin"}, m_folder + "/output.txt");
    }
    ~PySerial()
    {
        writeLine(m_fifo, "quit");
        if (waitForExit(m_pid, 20000) < 0) {
            kill(m_pid, SIGKILL);
            waitForExit(m_pid, 20000);
        }
    }
    // Runs a step and gives the line it printed ("" when none came).
    std::string step(const std::string& name)
    {
        writeLine(m_fifo, name);
        std::string answer;
        waitForFile(m_folder + "/output.txt", m_pid, [&] {
            const std::string all = fileBytes(m_folder + "/output.txt");
            std::size_t start = 0;
            for (std::size_t lines = 0; lines < m_answers; ++lines) {
                start = all.find('\n', start);
                if (start == std::string::npos)
                    return false;
                ++start;
            }
            const std::size_t end = all.find('\n', start);
            if (end == std::string::npos)
                return false;
            answer = all.substr(start, end - start);
            return true;
        }, 60000);
        ++m_answers;
        return answer;
    }
    std::string output() const { return fileBytes(m_folder + "/output.txt"); }

private:
    std::string m_folder;
    FileDescriptor m_fifo;
    pid_t m_pid = -1;
    std::size_t m_answers = 0;
};

TEST_F(TelnetDoor, PySerialSetsTheLineWhereRemoteLineControlIsOn)
{
    startWithDoor(true);
    auto other = rawClient();
    PySerial client;
    ASSERT_EQ(client.step("open-115200-8N1"), "opened 115200 8 N 1") << client.output() << server->output();
    EXPECT_EQ(speed(), static_cast<speed_t>(B115200));
    EXPECT_FALSE(line().c_cflag & CSTOPB);

    // Every device byte but 0x00 (which the server strips, as on 5023), 0xFF among them.
    com1.deviceWrite(everyByte(0, 2));
    EXPECT_EQ(client.step("read-every-byte"), "read " + hex(everyByte(1, 2)));
    EXPECT_EQ(other->read(510), everyByte(1, 2));
    // Every byte value from the client reaches the device as it was sent.
    EXPECT_EQ(client.step("write-every-byte"), "written");
    EXPECT_EQ(hex(com1.deviceRead(512, 20000)), hex(everyByte(0, 2)));

    ASSERT_EQ(client.step("9600-8N2"), "set") << client.output();
    EXPECT_EQ(speed(), static_cast<speed_t>(B9600));
    EXPECT_TRUE(line().c_cflag & CSTOPB);
    // The configuration and its file follow: BKCCfg.dat holds 9600 and two stop bits.
    const std::string config = fileBytes(server->configPath());
    ASSERT_EQ(config.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(config[1]) | static_cast<unsigned char>(config[2]) << 8, 9600);
    EXPECT_EQ(config[5], 2);

    // The pty keeps 8 data bits and no parity: the answers say so, and pyserial refuses them.
    EXPECT_EQ(client.step("7-data-bits"), "refused ValueError");
    EXPECT_EQ(line().c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

    EXPECT_EQ(client.step("modem"), "modem False False False False");  // a pty has no modem lines
    EXPECT_EQ(client.step("close"), "closed");
    com1.deviceWrite("still here");
    EXPECT_EQ(other->read(10), "still here");
}

TEST_F(TelnetDoor, PySerialGetsTheLineAsItIsWhereRemoteLineControlIsOff)
{
    startWithDoor(false);
    PySerial client;
    EXPECT_EQ(client.step("open-115200-8N1"), "refused ValueError");
    EXPECT_EQ(speed(), static_cast<speed_t>(B9600));
    PySerial same;
    ASSERT_EQ(same.step("open-9600-8N1"), "opened 9600 8 N 1") << same.output();
    EXPECT_EQ(same.step("9600-8N2"), "refused ValueError");
    EXPECT_EQ(same.step("even-parity"), "refused ValueError");
    EXPECT_EQ(speed(), static_cast<speed_t>(B9600));
    EXPECT_FALSE(line().c_cflag & CSTOPB);
    // A break is the typing clients' right, not the line's: it is answered, and the session goes on.
    EXPECT_EQ(same.step("break"), "broke");
    EXPECT_EQ(com1.deviceRead(11, 20000), "after break");
}

// Debian's telnet in a pty: no banner, the device's output on its screen, typed bytes reach the
// device as typed (character at a time, no CR NUL left), and its quit leaves the others alone.
TEST_F(TelnetDoor, TelnetIsASerialTerminal)
{
    startWithDoor(false);
    auto other = rawClient();
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string door = std::to_string(kDoor);
        char* const environment[] = {const_cast<char*>("TERM=dumb"), nullptr};
        execle("/usr/bin/telnet", "telnet", "127.0.0.1", door.c_str(), nullptr, environment);
        _exit(127);
    }
    FileDescriptor screen(terminal);
    std::string shown;
    const auto readScreen = [&](const std::string& text, int rounds) {
        for (int i = 0; i < rounds && shown.find(text) == std::string::npos; ++i) {
            pollfd p {screen.get(), POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(screen.get(), buffer, sizeof buffer);
                if (n > 0)
                    shown.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return shown.find(text) != std::string::npos;
    };
    ASSERT_TRUE(readScreen("Escape character", 100)) << shown;
    // The server takes the connection on its next turn: the device speaks until telnet shows it.
    int prompts = 0;
    while (prompts < 50 && shown.find("login: ") == std::string::npos) {
        com1.deviceWrite("login: ");
        ++prompts;
        readScreen("login: ", 5);
    }
    ASSERT_NE(shown.find("login: "), std::string::npos) << shown;
    std::string prompted;
    for (int i = 0; i < prompts; ++i)
        prompted += "login: ";
    EXPECT_EQ(other->read(prompted.size()), prompted);
    const std::string typed = "root\r";
    ASSERT_EQ(::write(screen.get(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_EQ(com1.deviceRead(5, 20000), "root\r");
    EXPECT_EQ(com1.deviceRead(1, 300), "");  // nothing after the CR
    ASSERT_EQ(::write(screen.get(), "\x1d", 1), 1);  // Ctrl+]
    ASSERT_TRUE(readScreen("telnet>", 100)) << shown;
    ASSERT_EQ(::write(screen.get(), "quit\r", 5), 5);
    EXPECT_EQ(waitForExit(pid, 20000), 0);
    com1.deviceWrite("still here");
    EXPECT_EQ(other->read(10), "still here");
}

// A client that opens a subnegotiation and never ends it is dropped alone; another telnet client
// and a raw one carry on.
TEST_F(TelnetDoor, AnEndlessSubnegotiationDropsThatClientAlone)
{
    startWithDoor(false);
    auto raw = rawClient();
    Client good(true, 20000, 0, nullptr, kDoor);
    Client bad(true, 20000, 0, nullptr, kDoor);
    ASSERT_TRUE(good.connected());
    ASSERT_TRUE(bad.connected());
    good.sendAll("g");
    bad.sendAll("b");
    const std::string arrived = com1.deviceRead(2, 20000);  // both are the server's now
    EXPECT_NE(arrived.find('g'), std::string::npos);
    EXPECT_NE(arrived.find('b'), std::string::npos);
    bad.sendAll(std::string("\xff\xfa\x2c", 3) + std::string(1 << 20, 'a'));
    std::string ignored;
    EXPECT_TRUE(bad.readUntilClosed(ignored, 20000));
    com1.deviceWrite("on");
    EXPECT_EQ(raw->read(2), "on");
    std::string telnetBytes = good.read(15 + 2);  // the server's offers, then the device's bytes
    EXPECT_EQ(telnetBytes.substr(telnetBytes.size() - 2), "on");
    good.sendAll("k");
    EXPECT_EQ(com1.deviceRead(1, 20000), "k");
}

}  // namespace
}  // namespace tidewire::test
