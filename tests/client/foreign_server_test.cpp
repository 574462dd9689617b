// The client unchanged against a foreign server: ser2net, tuned as the benchmark tunes it,
// relaying the pty device on port 5023. Unlike our server it sends 0x00 bytes on and sends no
// start byte of its own.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"

#include <QTest>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

// True once something listens on TCP port `port` of this network namespace.
bool listening(unsigned port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local.size() > 5 && local.substr(local.size() - 5) == wanted && state == "0A")
            return true;
    }
    return false;
}

// ser2net resolves its listening address with AI_ADDRCONFIG, which counts no address but
// 127.0.0.1 on a namespace's loopback. In the test's private network namespace (only "lo" exists)
// a documentation address beside it is enough; a shared namespace is left alone.
void giveThePrivateNamespaceAnAddress()
{
    std::ifstream devices("/proc/net/dev");  // this namespace's interfaces, after two header lines
    std::vector<std::string> names;
    for (std::string line; std::getline(devices, line);)
        if (const std::size_t colon = line.find(':'); colon != std::string::npos)
            names.push_back(line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' ')));
    if (names == std::vector<std::string> {"lo"}) {
        ASSERT_EQ(0, std::system("ip addr add 192.0.2.1/32 dev lo"));
    }
}

class Ser2net {
public:
    Ser2net(const std::string& folder, const std::string& device)
    {
        const std::string config = folder + "/ser2net.yaml";
        std::ofstream(config) << "%YAML 1.1\n---\n"
                              << "connection: &relay\n"
                              << "  accepter: tcp,5023\n"
                              << "  connector: serialdev(readbuf=10000)," << device << ",9600n81,local\n"
                              << "  options:\n"
                              << "    max-connections: 2000\n"
                              << "    dev-to-net-bufsize: 10000\n"
                              << "    chardelay: false\n";
        m_pid = fork();
        if (m_pid == 0) {
            close_range(3, ~0u, 0);
            execlp("ser2net", "ser2net", "-n", "-u", "-c", config.c_str(), "-P", (folder + "/ser2net.pid").c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Ser2net()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool waitListening() const { return QTest::qWaitFor([] { return listening(5023); }, 20000); }

private:
    pid_t m_pid = -1;
};

TEST_F(ClientTest, Ser2netAsTheServerShowsTheStreamWithNulDroppedAndTakesTyping)
{
    giveThePrivateNamespaceAnAddress();
    Ser2net relay(prefix.path(), com1.slavePath());
    ASSERT_TRUE(relay.waitListening());
    ASSERT_TRUE(startClient());
    connectTo("127.0.0.1");  // the one 0x17 reaches the device through ser2net

    // ser2net passes 0x00 on: every 0x00 is dropped and the rest of the read still shows.
    com1.deviceWrite(std::string("\r\nleft\0right\0\0end\r\n", 19));
    EXPECT_TRUE(waitForScreen(QStringLiteral("leftrightend"))) << screenText().toStdString();

    command(ID_KEYGUARD_OFF);
    view()->OnTerminalData("typed");
    EXPECT_EQ(deviceRead(5), "typed");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace tidewire::test
