// The terminal's host output, parsed on a thread of its own. A writer (the server's serial pass,
// the client's receive handler) hands its bytes over and goes on at once, so the emulator's cost
// never delays the writer's next work: the next fan-out to the clients, the next read.
//
// Principles of operation: a write is queued and the parser thread parses the queue, one write at
// a time, each under the terminal's lock. A small write with nothing queued is parsed at once on
// the writer's thread instead (handing it over would cost more than parsing it), and so is the
// whole queue when it has grown past kQueueLimit (a writer faster than the parser waits for it
// that way, and memory stays bounded). Three ways in, each named for what it does:
// - current(): the terminal as far as it has been parsed, for reading (painting, the screen as
//   text); it never parses.
// - drain(): parses, on the caller's thread, what is still queued; for whoever must act on every
//   byte written so far (the printer's bytes before a printer change, the end of a session).
// - access(): drain(), then the terminal under its lock, for input that must see every byte
//   written before it in the modes they set (a key, a paste, new settings).
// The terminal's events run under the lock, on whichever thread parses; the parsed handler tells
// the owner when a parse happened that the writer did not see (on the parser thread, in drain()
// or access()), so it can pick up those events on its own thread.
//
// Locks: m_terminalLock guards the terminal (and the events it raises run under it);
// m_queueLock guards the queue, its byte count, the stop flag and whether the parser sleeps.
// The order is m_terminalLock, then m_queueLock: the parser takes a write off the queue only
// while it holds the terminal, so a write found under both locks with the queue empty can be
// parsed at once, in order. Nothing takes the terminal's lock while holding the queue's. The
// parsed handler runs with neither held on the parser thread and after drain(), but inside
// access() with the terminal's held, so it only arranges for later work (a lock it takes comes
// after the terminal's, as the terminal's events' do). An access is never taken while another is
// held: the lock is a plain mutex.
#pragma once

#include "components/vt220/emulator/terminal.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tidewire::vt220 {

class TerminalFeed {
public:
    static constexpr std::size_t kParseAtOnceBytes = 256;
    static constexpr std::size_t kQueueLimit = std::size_t {1} << 20;

    explicit TerminalFeed(vt::Terminal& terminal);
    // Stops the parser thread (a parse under way is finished first); what is still queued is
    // dropped with the terminal. Writes after it are parsed at once.
    void stop();
    ~TerminalFeed() { stop(); }
    TerminalFeed(const TerminalFeed&) = delete;
    TerminalFeed& operator=(const TerminalFeed&) = delete;

    // Called after a parse that the writer did not see happen: on the parser thread, or inside
    // drain() or access(). Set it before the first write.
    void setParsedHandler(std::function<void()> handler) { m_parsed = std::move(handler); }

    // Queues `bytes`, or parses them before returning; true when they were parsed before returning.
    bool write(std::string_view bytes);
    // As write(), taking the bytes over: queued as they are, without a copy.
    bool take(std::string&& bytes);

    // Parses what is queued on this thread; true when there was something.
    bool drain();

    // The terminal under its lock.
    class Access {
    public:
        Access(vt::Terminal& terminal, std::unique_lock<std::mutex> lock)
            : m_terminal(terminal), m_lock(std::move(lock)) {}
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        vt::Terminal* operator->() const { return &m_terminal; }
        vt::Terminal& operator*() const { return m_terminal; }

    private:
        vt::Terminal& m_terminal;
        std::unique_lock<std::mutex> m_lock;
    };
    // As far as it has been parsed: what is queued stays for the parser thread.
    Access current() { return Access(m_terminal, std::unique_lock(m_terminalLock)); }
    // With everything written so far parsed first (see drain()).
    Access access();

private:
    void run();
    bool parsedAtOnce(std::string_view bytes);
    bool queue(std::string&& bytes);
    bool takeNext(std::string& next);  // the terminal's lock held
    bool parseQueued();                // the terminal's lock held

    vt::Terminal& m_terminal;
    std::mutex m_terminalLock;

    std::mutex m_queueLock;
    std::condition_variable m_wake;
    std::deque<std::string> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_stop = false;
    bool m_parserWaiting = false;  // the parser thread sleeps until told

    std::function<void()> m_parsed;
    std::thread m_thread;  // started by the first queued write
};

}  // namespace tidewire::vt220
