// QtAvahiPoll: Avahi's main-loop interface (AvahiPoll) on the Qt event loop of the thread that
// makes it. Avahi asks for watches on descriptors and for timeouts at absolute times; here a
// watch is a set of QSocketNotifiers and a timeout a single-shot QTimer, so Avahi's callbacks run
// on that thread between other events, and no thread of Avahi's own is needed.
#pragma once

#include <avahi-common/watch.h>

namespace tidewire::dnssd {

class QtAvahiPoll {
public:
    QtAvahiPoll();
    // Every watch and timeout must have been freed (the Avahi client using this poll first).
    ~QtAvahiPoll() = default;
    QtAvahiPoll(const QtAvahiPoll&) = delete;
    QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

    const AvahiPoll* poll() const { return &m_poll; }

private:
    AvahiPoll m_poll {};
};

}  // namespace tidewire::dnssd
