// The device log's writer thread: queue, files, rotation, losses.
#include "components/devicelog/logwriter.h"

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire::devicelog {

namespace {

constexpr auto kCheckPeriod = std::chrono::seconds(1);
// A device at full speed hands over one read at a time; the thread gathers them for one write of
// this size, or of what came in this long, instead of a wake-up and a write for each read.
constexpr std::size_t kGatherBytes = std::size_t {256} << 10;
constexpr auto kGatherTime = std::chrono::milliseconds(5);

std::tm localTime(std::int64_t micros)
{
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm local {};
    localtime_r(&seconds, &local);
    return local;
}

std::string lossEvent(std::uint64_t bytes, std::uint64_t records)
{
    return "lost " + std::to_string(bytes) + " bytes in " + std::to_string(records)
        + " records that could not be written";
}

}  // namespace

int localDay(std::int64_t micros)
{
    const std::tm t = localTime(micros);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

LogWriter::LogWriter(WriterOptions options) : m_options(std::move(options))
{
    m_thread = std::thread([this] { run(); });
}

LogWriter::~LogWriter()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void LogWriter::add(Kind kind, std::int64_t micros, std::string_view payload)
{
    do {
        const std::string_view part = payload.substr(0, kMaxPayload);
        payload.remove_prefix(part.size());
        bool wake = false;
        {
            std::lock_guard lock(m_lock);
            if (m_queuedBytes + part.size() > kQueueLimit) {
                m_droppedBytes += part.size();
                ++m_droppedRecords;
                continue;
            }
            // The thread is told of the first record (it starts gathering) and of a full batch.
            wake = m_queue.empty() || m_queuedBytes + part.size() >= kGatherBytes;
            m_queue.push_back({kind, micros, std::string(part)});
            m_queuedBytes += part.size();
            ++m_added;
        }
        if (wake)
            m_wake.notify_one();
    } while (!payload.empty());
}

std::optional<std::string> LogWriter::takeTrouble()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_trouble, std::nullopt);
}

void LogWriter::sync()
{
    std::unique_lock lock(m_lock);
    const std::uint64_t target = m_added;
    m_flushWanted = true;
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_handled >= target && m_droppedRecords == 0; });
}

void LogWriter::run()
{
    for (;;) {
        std::vector<Pending> batch;
        std::uint64_t droppedBytes = 0, droppedRecords = 0;
        bool stopping = false;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait_for(lock, kCheckPeriod, [&] { return m_stop || !m_queue.empty() || m_droppedRecords; });
            m_wake.wait_for(lock, kGatherTime, [&] { return m_stop || m_flushWanted || m_queuedBytes >= kGatherBytes; });
            m_flushWanted = false;
            batch.swap(m_queue);
            m_queuedBytes = 0;
            droppedBytes = std::exchange(m_droppedBytes, 0);
            droppedRecords = std::exchange(m_droppedRecords, 0);
            stopping = m_stop;
        }
        if (m_fd >= 0 && !fileStillThere()) {
            fail("the file " + m_path + " was removed", ENOENT);
            ::close(m_fd);
            m_fd = -1;
        }
        const std::size_t handled = batch.size();
        writeBatch(batch, droppedBytes, droppedRecords);
        {
            std::lock_guard lock(m_lock);
            m_handled += handled;
        }
        m_done.notify_all();
        if (stopping) {
            std::lock_guard lock(m_lock);
            if (m_queue.empty())
                return;
        }
    }
}

// One buffer per file: the records since the last rotation, written with one write().
void LogWriter::writeBatch(std::vector<Pending>& batch, std::uint64_t lostBytes, std::uint64_t lostRecords)
{
    m_lostBytes += lostBytes;
    m_lostRecords += lostRecords;
    std::string buffer;
    std::uint64_t bufferBytes = 0, bufferRecords = 0;
    bool bufferHasLoss = false;
    const auto flush = [&] {
        if (buffer.empty())
            return;
        const off_t before = static_cast<off_t>(m_fileSize);
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::write(m_fd, buffer.data() + done, buffer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                // A record cut in two would be damage in the file: back to the last whole one.
                if (::ftruncate(m_fd, before) != 0) {}
                fail(m_path, error);
                ::close(m_fd);
                m_fd = -1;
                m_lostBytes += bufferBytes;
                m_lostRecords += bufferRecords;
                buffer.clear();
                return;
            }
            done += static_cast<std::size_t>(n);
        }
        m_fileSize += buffer.size();
        if (bufferHasLoss)
            m_lostBytes = m_lostRecords = 0;
        m_failing = false;
        buffer.clear();
    };
    for (const Pending& record : batch) {
        const std::uint64_t size = kRecordOverhead + record.payload.size();
        const bool newDay = m_options.daily && localDay(record.micros) != m_fileDay;
        const bool full = m_fileSize + buffer.size() + size > m_options.maxSize
            && m_fileSize + buffer.size() > kFileMagic.size();
        if (m_fd < 0 || newDay || full) {
            flush();
            if (m_fd >= 0) {
                ::close(m_fd);
                m_fd = -1;
            }
            if (!openFile(record.micros)) {
                m_lostBytes += record.payload.size();
                ++m_lostRecords;
                continue;
            }
            bufferHasLoss = false;
        }
        if (m_lostRecords > 0 && !bufferHasLoss) {
            appendRecord(buffer, Kind::Event, record.micros, lossEvent(m_lostBytes, m_lostRecords));
            bufferHasLoss = true;
        }
        appendRecord(buffer, record.kind, record.micros, record.payload);
        bufferBytes += record.payload.size();
        ++bufferRecords;
    }
    flush();
}

bool LogWriter::openFile(std::int64_t micros)
{
    const std::tm t = localTime(micros);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "-%04u", m_sequence++ % 10000);
        const std::string path = m_options.folder + "/" + m_options.port + "-" + stamp + sequence + ".twlog";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            fail(m_options.folder, errno);
            return false;
        }
        m_fd = fd;
        m_path = path;
        m_fileSize = 0;
        m_fileDay = localDay(micros);
        std::string header(kFileMagic);
        if (::write(fd, header.data(), header.size()) != static_cast<ssize_t>(header.size())) {
            fail(path, errno ? errno : ENOSPC);
            ::close(fd);
            ::unlink(path.c_str());
            m_fd = -1;
            return false;
        }
        m_fileSize = header.size();
        removeOldFiles();
        return true;
    }
    fail(m_options.folder, EEXIST);
    return false;
}

bool LogWriter::fileStillThere() const
{
    struct stat open {}, named {};
    return ::fstat(m_fd, &open) == 0 && open.st_nlink > 0 && ::stat(m_path.c_str(), &named) == 0
        && named.st_ino == open.st_ino && named.st_dev == open.st_dev;
}

void LogWriter::removeOldFiles()
{
    namespace fs = std::filesystem;
    const std::string prefix = m_options.port + "-";
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_options.folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 6 && name.ends_with(".twlog") && entry.is_regular_file(ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    const std::size_t keep = static_cast<std::size_t>(std::max(m_options.keep, 1));
    for (std::size_t i = 0; i + keep < names.size(); ++i)
        fs::remove(fs::path(m_options.folder) / names[i], ec);
}

void LogWriter::fail(const std::string& what, int error)
{
    if (m_failing)
        return;
    m_failing = true;
    std::lock_guard lock(m_lock);
    if (!m_trouble)
        m_trouble = "Cannot write the device log in " + m_options.folder + " (" + what + "): " + std::strerror(error);
}

}  // namespace tidewire::devicelog
