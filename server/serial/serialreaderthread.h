// The serial reader thread: waits until the port has received bytes (or the stop event is
// signalled) and hands each arrival to the engine window with a synchronous window message.
//
// Principles of operation: the thread polls the port's descriptor and the stop event (an Event)
// together, so it uses no processor time while the line is quiet and wakes at once on a stop.
// When the port is readable it asks `BytesWaiting`; a count above 0 is handed over with
// SendMessage(window, message, 0, 0), which blocks until the serial pass on the GUI thread has
// run; then it polls again. A serial error is shown in an error box (carried to the GUI thread;
// the reader waits for it to close) and polling resumes; after a hang-up the port is not polled
// again, only the stop event. The thread never reads port data itself.
//
// Gathering: with a gather window set (the engine sets it from its client count), an arrival on
// a busy line waits until the window has passed since the last pass ended, so that one fan-out
// carries what came meanwhile instead of one per byte. An arrival on a quiet line (no pass within
// the window) is handed over at once, and so is a queue that holds kGatherBytes or more.
//
// `SerialReader` owns the stop event and the thread. Its `stop` signals the event and waits,
// bounded, while running the SendMessage calls aimed at the GUI thread, so a reader blocked in the
// hand-over gets its pass and then sees the stop. A reader whose error box is open is not waited
// for: it sees the stop when the box closes and never touches the port again. Each reader has a
// stop event of its own, so `start` may start the next one while a stopped reader still waits
// for its box (the port reopened after a hang-up while the "I/O Error" box is up); two readers
// never poll the port.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/framework/wnd.h"

#include <atomic>
#include <memory>
#include <thread>

class CSerialPortFile;

// Created by the engine window's Start, owned and deleted by the reader thread.
struct SerialReaderParams {
    CSerialPortFile* m_pPortFile = nullptr;  // not owned
    int m_hStopEvent = -1;                   // the stop event's descriptor (SerialReader's; set by start)
    UINT m_nMessage = 0;                     // "Brackenford Serial port received data"
    HWND m_hWnd = nullptr;                   // the engine window
    const std::atomic<unsigned>* m_pGatherMicros = nullptr;  // the gather window; null: none
    std::atomic<bool>* m_pInBox = nullptr;  // up while the reader's error box is (set by start)
};

// A queue this full is handed over at once, whatever the gather window.
constexpr DWORD kGatherBytes = 1024;

// The thread routine. Deletes `params` and returns 0 when told to stop; returns -1 at once when
// the block or its port file is missing (the block, if any, is deleted then too).
int SerialReaderThread(SerialReaderParams* params);

class SerialReader {
public:
    SerialReader();
    // Stops the reader (bounded); a reader still blocked in an error box is left to end by itself.
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;

    // The current stop event's descriptor; -1 when it couldn't be created.
    int stopEvent() const;

    // Starts SerialReaderThread with `params` (its stop event and box flag set here), taking the
    // block over (it is deleted when the thread can't be started). False when a reader still runs
    // and was not stopped, the stop event is missing or the thread can't be started.
    bool start(SerialReaderParams* params);

    // Signals the stop event and waits up to `timeoutMs` for the reader to end, servicing
    // SendMessage calls to the calling (GUI) thread meanwhile; a reader with its error box up is
    // not waited for. True when no reader runs afterwards.
    bool stop(int timeoutMs = 2000);

    // True while a started reader has not yet ended.
    bool running() const;

private:
    struct Shared;  // the stop event and the flags, shared with the running thread
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    bool m_stopped = false;  // the running reader was told to stop
};
