// PrivateAvahi: an Avahi daemon of the test's own, so DNS-SD can be tested without touching the
// system's daemons: its own D-Bus (a dbus-daemon on a socket in a temporary folder, exported as
// DBUS_SYSTEM_BUS_ADDRESS while the object lives) and its own /run (a tmpfs in a mount namespace
// of the daemon's own), on the network namespace the test runs in.
//
// It runs only where tests/support/private-net-run gave the test a network namespace of its own
// as the system's root (avahi-daemon hands its runtime folder to the avahi user, which a user
// namespace cannot): elsewhere it would announce on the machine's network, or cannot start.
// Then unavailable() says why, and the test skips with that reason.
#pragma once

#include "tests/support/support.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace tidewire::test {

class PrivateAvahi {
public:
    // The bus, then the daemon unless `withDaemon` is false (startDaemon() starts it later).
    explicit PrivateAvahi(bool withDaemon = true);
    ~PrivateAvahi();
    PrivateAvahi(const PrivateAvahi&) = delete;
    PrivateAvahi& operator=(const PrivateAvahi&) = delete;

    // Why there is no daemon (empty while it runs).
    const std::string& unavailable() const { return m_unavailable; }
    // Starts the daemon and waits until it serves; false (unavailable() says why) if it can't.
    bool startDaemon();
    // The path of an Avahi tool (avahi-browse) or empty.
    static std::string tool(const std::string& name);

private:
    bool startBus();
    void stop(pid_t& pid);

    std::string m_folder;
    pid_t m_bus = -1;
    pid_t m_daemon = -1;
    std::string m_unavailable;
    std::unique_ptr<EnvironmentSetting> m_busAddress;
};

}  // namespace tidewire::test
