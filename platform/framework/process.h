// Process-wide settings of a GUI program: SIGTERM, SIGINT and SIGHUP (and SIGUSR1 where a
// program reloads on it) delivered as an ordinary event on the GUI thread (so the program closes
// the normal way), SIGPIPE ignored, open-file limit raised.
#pragma once

#include "platform/base/filedescriptor.h"

#include <QObject>
#include <functional>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

namespace tidewire {

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread; threads started afterwards inherit
// the mask.
// Call first in main, before any thread exists, then make a TerminationNotifier.
void blockTerminationSignals();

// SIGPIPE is ignored: a peer that goes away must never end the program.
void ignoreBrokenPipe();

// Raises the soft limit of open files to the hard limit (many clients, one descriptor each).
void raiseOpenFileLimit();

// Blocks SIGUSR1 (a service manager's reload) likewise; call it as early.
void blockReloadSignal();

// Reads blocked signals through a signalfd and calls `onSignal` on the creating thread's event
// loop for each one.
class SignalNotifier : public QObject {
public:
    SignalNotifier(std::initializer_list<int> numbers, std::function<void(int signal)> onSignal);
    ~SignalNotifier() override;
    bool isValid() const { return m_fd.valid(); }

private:
    void readSignals();

    FileDescriptor m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_onSignal;
};

// SIGTERM, SIGINT and SIGHUP, blocked by blockTerminationSignals.
class TerminationNotifier : public SignalNotifier {
public:
    explicit TerminationNotifier(std::function<void(int signal)> onSignal);
};

// SIGUSR1, blocked by blockReloadSignal.
class ReloadNotifier : public SignalNotifier {
public:
    explicit ReloadNotifier(std::function<void(int signal)> onSignal);
};

}  // namespace tidewire
