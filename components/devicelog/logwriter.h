// The device log's writer: records go through a bounded queue to a thread of its own, which
// writes them into files per port, rotated by size and by day, keeping the newest `keep`.
//
// Principles of operation: add() stamps nothing and never blocks on the disk; it copies the
// record into the queue, or counts it lost when the queue holds kQueueLimit bytes already. The
// thread, woken by the first record, gathers for a few milliseconds (or until a few hundred KiB
// wait, or sync() asks), takes everything queued at once and writes it with one write() per file
// (so the file has all of it as soon as the thread has run: nothing waits in a buffer of ours), and at least
// once a second it checks that its file is still there. A write that fails (full disk, file
// size limit, folder gone) is cut back to the last whole record, the trouble is told once, and
// what could not be written is counted; at the next write that works, a "lost" event with the
// counts goes first. File names are PORT-YYYYMMDD-HHMMSS-N.twlog (local time of the file's first
// record), so their order is their age.
//
// Locks: m_lock guards the queue, its byte count, the loss counts taken at add(), the stop and
// flush flags and the trouble text; the thread holds it only to take the queue or hand over a trouble. The file
// and the rotation state belong to the thread alone.
#pragma once

#include "components/devicelog/logrecord.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tidewire::devicelog {

struct WriterOptions {
    std::string folder;
    std::string port = "COM1";
    std::uint64_t maxSize = 10u << 20;  // bytes per file; a file passes it by one batch at most
    bool daily = true;                  // a new file when the local day changes
    int keep = 30;                      // files of this port kept, the newest
};

class LogWriter {
public:
    static constexpr std::size_t kQueueLimit = std::size_t {8} << 20;

    explicit LogWriter(WriterOptions options);
    // Writes what is queued, then ends the thread.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Any thread. Payloads larger than kMaxPayload are split into several records.
    void add(Kind kind, std::int64_t micros, std::string_view payload);
    // The first trouble since the last call, if any ("Cannot write the device log in ...: ...").
    std::optional<std::string> takeTrouble();
    // Waits until everything added before the call has been written or counted lost (tests, exit).
    void sync();

private:
    struct Pending {
        Kind kind;
        std::int64_t micros;
        std::string payload;
    };
    void run();
    void writeBatch(std::vector<Pending>& batch, std::uint64_t lostBytes, std::uint64_t lostRecords);
    bool openFile(std::int64_t micros);
    bool fileStillThere() const;
    void removeOldFiles();
    void fail(const std::string& what, int error);

    const WriterOptions m_options;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Pending> m_queue;
    std::size_t m_queuedBytes = 0;
    std::uint64_t m_droppedBytes = 0;    // at add(), the queue full
    std::uint64_t m_droppedRecords = 0;
    std::uint64_t m_added = 0;           // records added (or dropped) so far
    std::uint64_t m_handled = 0;         // of those, written or counted lost by the thread
    bool m_stop = false;
    bool m_flushWanted = false;          // sync() waits: no gathering
    std::optional<std::string> m_trouble;

    // The thread's own.
    int m_fd = -1;
    std::string m_path;
    std::uint64_t m_fileSize = 0;
    int m_fileDay = -1;                  // local yyyymmdd of the file's first record
    unsigned m_sequence = 0;
    bool m_failing = false;
    std::uint64_t m_lostBytes = 0;       // not written since writing last worked
    std::uint64_t m_lostRecords = 0;
    std::thread m_thread;
};

// The local day of a time as yyyymmdd.
int localDay(std::int64_t micros);

}  // namespace tidewire::devicelog
