// Calls carried to another thread's event loop while the caller waits for their result: the
// machinery under cross-thread SendMessage and cross-thread message boxes.
#pragma once

#include "platform/base/wintypes.h"

#include <functional>

class QObject;

namespace tidewire {

// Runs `call` on `receiver`'s thread and returns its result. On that thread it runs at once; from
// another thread it is queued, the receiver's thread is woken with a queued event, and the caller
// blocks until the call has run. The receiver must be the application object or be enlisted; a
// receiver that is not, or is retired before the call ran, gives `unanswered` without running it.
LRESULT sendCall(QObject* receiver, const std::function<LRESULT()>& call, LRESULT unanswered);

// A receiver is enlisted for its lifetime (CWnd does both in its constructor and destructor).
// Retiring answers its still queued calls with their `unanswered` value.
void enlistReceiver(const QObject* receiver);
void retireReceiver(const QObject* receiver);

// True while a call for `receiver` waits in the queue (for tests that act while one does).
bool hasQueuedCall(const QObject* receiver);

// Runs every queued call aimed at the calling thread.
void serviceSentCalls();

// Services calls until done() or the time-out; see waitServicingSentMessages in wnd.h.
bool waitServicingSentCalls(const std::function<bool()>& done, int timeoutMs);

}  // namespace tidewire
