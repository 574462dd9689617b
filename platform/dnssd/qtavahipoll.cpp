// Avahi's watches and timeouts as QSocketNotifiers and QTimers. An error or a hang-up on a
// descriptor wakes its read notifier, as poll() reports those whatever was asked for.
#include "platform/dnssd/qtavahipoll.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <avahi-common/timeval.h>
#include <memory>
#include <sys/time.h>

// Avahi may free a watch or a timeout from inside its own callback: the notifiers and timers are
// then disabled at once and deleted later by the event loop, never under their own signal.
struct AvahiWatch {
    AvahiWatchCallback callback;
    void* userdata;
    int fd;
    AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
    QSocketNotifier* in = nullptr;
    QSocketNotifier* out = nullptr;
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback;
    void* userdata;
    QTimer* timer = nullptr;
};

namespace tidewire::dnssd {
namespace {

void fire(AvahiWatch* watch, AvahiWatchEvent event)
{
    watch->happened = event;
    watch->callback(watch, watch->fd, event, watch->userdata);
}

QSocketNotifier* notifier(AvahiWatch* watch, QSocketNotifier::Type type, AvahiWatchEvent event)
{
    auto* made = new QSocketNotifier(watch->fd, type);
    made->setEnabled(false);
    QObject::connect(made, &QSocketNotifier::activated, [watch, event] { fire(watch, event); });
    return made;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent event)
{
    watch->in->setEnabled(event & AVAHI_WATCH_IN);
    watch->out->setEnabled(event & AVAHI_WATCH_OUT);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata)
{
    auto* watch = new AvahiWatch {callback, userdata, fd};
    watch->in = notifier(watch, QSocketNotifier::Read, AVAHI_WATCH_IN);
    watch->out = notifier(watch, QSocketNotifier::Write, AVAHI_WATCH_OUT);
    watchUpdate(watch, event);
    return watch;
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch)
{
    return watch->happened;
}

void retire(QObject* object)
{
    if (auto* socketNotifier = qobject_cast<QSocketNotifier*>(object))
        socketNotifier->setEnabled(false);
    object->disconnect();
    object->deleteLater();
}

void watchFree(AvahiWatch* watch)
{
    retire(watch->in);
    retire(watch->out);
    delete watch;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* tv)
{
    if (!tv) {
        timeout->timer->stop();
        return;
    }
    // avahi_age is the time since tv; a time already passed fires at the next turn of the loop.
    const AvahiUsec age = avahi_age(tv);
    const AvahiUsec wait = age >= 0 ? 0 : -age;
    timeout->timer->start(static_cast<int>(std::min<AvahiUsec>((wait + 999) / 1000, 24 * 3600 * 1000)));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* timeout = new AvahiTimeout {callback, userdata};
    timeout->timer = new QTimer;
    timeout->timer->setSingleShot(true);
    timeout->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timeout->timer, &QTimer::timeout, [timeout] { timeout->callback(timeout, timeout->userdata); });
    timeoutUpdate(timeout, tv);
    return timeout;
}

void timeoutFree(AvahiTimeout* timeout)
{
    timeout->timer->stop();
    retire(timeout->timer);
    delete timeout;
}

}  // namespace

QtAvahiPoll::QtAvahiPoll()
{
    m_poll.userdata = this;
    m_poll.watch_new = watchNew;
    m_poll.watch_update = watchUpdate;
    m_poll.watch_get_events = watchGetEvents;
    m_poll.watch_free = watchFree;
    m_poll.timeout_new = timeoutNew;
    m_poll.timeout_update = timeoutUpdate;
    m_poll.timeout_free = timeoutFree;
}

}  // namespace tidewire::dnssd
