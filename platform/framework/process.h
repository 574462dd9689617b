// Process-wide settings of a GUI program: SIGTERM, SIGINT and SIGHUP delivered as an ordinary
// event on the GUI thread (so the program closes the normal way), SIGPIPE ignored, open-file
// limit raised.
#pragma once

#include "platform/base/filedescriptor.h"

#include <QObject>
#include <functional>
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

// Reads the blocked SIGTERM, SIGINT and SIGHUP through a signalfd and calls `onSignal` on the
// creating thread's event loop for each one.
class TerminationNotifier : public QObject {
public:
    explicit TerminationNotifier(std::function<void(int signal)> onSignal);
    ~TerminationNotifier() override;
    bool isValid() const { return m_fd.valid(); }

private:
    void readSignals();

    FileDescriptor m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_onSignal;
};

}  // namespace tidewire
