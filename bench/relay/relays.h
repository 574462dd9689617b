// The relays under test, each started fresh in a temporary folder with its own pty as the device:
// BKVT100Serv (copied beside its BKCCfg.dat, with a fresh prefix whose COM1 is the pty; without a
// display, with its terminal window shown on the bench's display, or with only a listed address
// allowed to type: the bench's clients all come from 127.0.0.1 and so all watch), ser2net in
// raw mode (default and tuned), and the minimal fan-out loop that is the harness's own ceiling.
#pragma once

#include "bench/relay/device.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

enum class RelayKind { Server, ServerShown, ServerListed, ServerLogged, ServerReplay, ServerHeadless, ServerWeb, ServerTelnet, Ser2netDefault, Ser2netTuned, Ser2netRfc2217, MinimalLoop, MinimalLoopSingleRead };

struct RelaySetup {
    std::string name;
    RelayKind kind;
    unsigned port;
};

class Relay {
public:
    // Starts the relay and waits until it accepts connections; throws with its log on failure.
    Relay(const RelaySetup& setup, const std::string& binDir);
    ~Relay();  // SIGTERM (SIGKILL after 5 s) and removes the folder
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    pid_t pid() const { return m_pid; }
    unsigned port() const { return m_setup.port; }
    const std::string& prefix() const { return m_prefix; }
    // Its clients come through a telnet door (BKVT100Serv-telnet, ser2net-rfc2217).
    bool speaksTelnet() const { return m_setup.kind == RelayKind::ServerTelnet || m_setup.kind == RelayKind::Ser2netRfc2217; }
    Device& device() { return *m_device; }
    bool running();

private:
    std::vector<std::string> prepare(const std::string& binDir, std::vector<std::string>& env);
    void waitUntilListening();

    RelaySetup m_setup;
    std::string m_folder;
    std::string m_prefix;
    std::unique_ptr<Device> m_device;
    pid_t m_pid = -1;
};

}  // namespace bench
