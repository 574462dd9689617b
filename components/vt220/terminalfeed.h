// The terminal's host output, parsed on a thread of its own. A writer (the server's serial pass,
// the client's receive handler) hands its bytes over and goes on at once, so the emulator's cost
// never delays the writer's next work: the next fan-out to the clients, the next read.
//
// Principles of operation: a write is queued and the parser thread parses the queue, one write at
// a time, each under the terminal's lock. A small write with nothing queued is parsed at once on
// the writer's thread instead (handing it over would cost more than parsing it), and so is the
// whole queue when it has grown past kQueueLimit (a writer faster than the parser waits for it
// that way, and memory stays bounded). Every other use of the terminal goes through access(): it
// holds the lock and first parses what is still queued, so a reader or a key sees every byte
// written before it, in order; or through current(), which leaves the queue to the parser. The terminal's events run under the lock, on whichever thread
// parses; the parsed handler tells the owner when a parse happened on the parser thread or inside
// access(), so it can pick up those events on its own thread.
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
    // access(). It runs with the terminal's lock possibly held, so it only arranges for later work.
    // Set it before the first write.
    void setParsedHandler(std::function<void()> handler) { m_parsed = std::move(handler); }

    // Queues `bytes`, or parses them before returning; true when they were parsed before returning.
    bool write(std::string_view bytes);

    // The terminal under its lock. Nested accesses on one thread are allowed.
    class Access {
    public:
        Access(TerminalFeed& feed, bool parseQueued);
        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        vt::Terminal* operator->() const { return &m_feed.m_terminal; }
        vt::Terminal& operator*() const { return m_feed.m_terminal; }

    private:
        TerminalFeed& m_feed;
    };
    // With everything written so far parsed first (on this thread, if the parser thread has not).
    Access access() { return Access(*this, true); }
    // As far as it has been parsed: what is queued stays for the parser thread (for a painter).
    Access current() { return Access(*this, false); }

private:
    void run();
    bool takeNext(std::string& next);
    void parseQueued();  // the terminal's lock held

    vt::Terminal& m_terminal;
    std::recursive_mutex m_terminalLock;
    int m_depth = 0;  // accesses held by the thread that holds m_terminalLock

    std::mutex m_queueLock;
    std::condition_variable m_wake;
    std::deque<std::string> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_stop = false;

    std::function<void()> m_parsed;
    std::thread m_thread;  // started by the first queued write
};

}  // namespace tidewire::vt220
