// The browser door's benchmark: a minimal WebSocket viewer (handshake, then the server's frames
// parsed only far enough to count messages and tell full frames apart), a pool of them read by
// epoll threads, the device paced at a fixed rate, and the two runs side by side.
#include "bench/relay/webviewers.h"
#include "bench/relay/loopback.h"

#include "bench/relay/clients.h"
#include "bench/relay/procinfo.h"
#include "bench/relay/scenarios.h"
#include "bench/relay/stream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

constexpr int kViewers = 100;
constexpr double kRate = 10e6;         // the device's bytes a second
constexpr int kFramesPerSecond = 30;   // the door's most
constexpr int kProbes = 5;             // pages opened during the stream
constexpr int kReaders = 2;
constexpr int kWaitMs = 5000;          // any one step of a viewer's set-up

std::string tokenOf(const std::string& prefix)
{
    std::ifstream ini(prefix + "/server.ini");
    for (std::string line; std::getline(ini, line);)
        if (line.rfind("Token=", 0) == 0)
            return line.substr(6);
    return {};
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Appends what `fd` has within kWaitMs; false on its end or the time's.
bool readMore(int fd, std::string& into)
{
    pollfd p {fd, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) <= 0)
        return false;
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// The server's WebSocket frames as they arrive, whole messages counted; a message is a full
// frame when its text begins so.
class FrameReader {
public:
    struct Message {
        bool full = false;
        std::size_t wireBytes = 0;  // its frames' heads and payloads
    };

    // Takes bytes; every message completed goes to `done`. False once the server closed.
    template <typename Done>
    bool take(const char* data, std::size_t size, Done&& done)
    {
        m_pending.append(data, size);
        std::size_t at = 0;
        bool open = true;
        while (open) {
            const std::size_t left = m_pending.size() - at;
            const auto* head = reinterpret_cast<const unsigned char*>(m_pending.data() + at);
            if (left < 2)
                break;
            std::size_t headBytes = 2 + ((head[1] & 0x80) ? 4 : 0);
            std::uint64_t length = head[1] & 0x7F;
            if (length >= 126) {
                const std::size_t extra = length == 126 ? 2 : 8;
                if (left < 2 + extra)
                    break;
                length = 0;
                for (std::size_t i = 0; i < extra; ++i)
                    length = length << 8 | head[2 + i];
                headBytes += extra;
            }
            if (left < headBytes + length)
                break;
            const int opcode = head[0] & 0x0F;
            if (opcode == 0x8) {
                open = false;
            } else if (opcode <= 0x2) {  // text, binary or a continuation of either
                if (opcode != 0) {
                    m_message = Message {};
                    m_start.clear();
                }
                const std::size_t wanted = kFullStart.size() - std::min(kFullStart.size(), m_start.size());
                m_start.append(m_pending, at + headBytes, static_cast<std::size_t>(std::min<std::uint64_t>(length, wanted)));
                m_message.wireBytes += headBytes + length;
                if (head[0] & 0x80) {
                    m_message.full = m_start.rfind(kFullStart, 0) == 0;
                    done(m_message);
                }
            }
            at += headBytes + length;
        }
        m_pending.erase(0, at);
        return open;
    }

private:
    static inline const std::string kFullStart = "{\"type\":\"full\"";
    std::string m_pending;
    std::string m_start;
    Message m_message;
};

// Opens a WebSocket on the door; -1 when the server would not upgrade. What came after the
// handshake's answer is left in `rest`.
int openWebSocket(const std::string& token, std::string& rest)
{
    const int fd = connectLoopback(kWebPort, Connect::Blocking);
    if (fd < 0)
        return -1;
    const std::string request = "GET /socket?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(kWebPort)
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n";
    std::string answer;
    bool whole = sendAll(fd, request);
    while (whole && answer.find("\r\n\r\n") == std::string::npos)
        whole = readMore(fd, answer);
    if (!whole || answer.rfind("HTTP/1.1 101", 0) != 0) {
        close(fd);
        return -1;
    }
    rest = answer.substr(answer.find("\r\n\r\n") + 4);
    return fd;
}

struct Viewer {
    int fd = -1;
    FrameReader reader;  // its reader thread's only
    std::atomic<std::uint64_t> bytes {0};
    std::atomic<std::uint64_t> fullFrames {0};
    std::atomic<bool> closed {false};
};

// Viewers watching the door, read by kReaders epoll threads.
class ViewerPool {
public:
    ViewerPool(const std::string& token, int count)
    {
        for (int r = 0; r < kReaders; ++r)
            m_epolls.push_back(epoll_create1(EPOLL_CLOEXEC));
        for (int i = 0; i < count; ++i) {
            auto viewer = std::make_unique<Viewer>();
            std::string rest;
            viewer->fd = openWebSocket(token, rest);
            if (viewer->fd < 0)
                break;
            take(*viewer, rest.data(), rest.size());
            fcntl(viewer->fd, F_SETFL, fcntl(viewer->fd, F_GETFL) | O_NONBLOCK);
            epoll_event e {};
            e.events = EPOLLIN;
            e.data.ptr = viewer.get();
            epoll_ctl(m_epolls[static_cast<std::size_t>(i % kReaders)], EPOLL_CTL_ADD, viewer->fd, &e);
            m_viewers.push_back(std::move(viewer));
        }
        for (int epoll : m_epolls)
            m_threads.emplace_back([this, epoll] { run(epoll); });
    }
    ~ViewerPool()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
        for (int epoll : m_epolls)
            close(epoll);
        for (const auto& viewer : m_viewers)
            close(viewer->fd);
    }
    const std::vector<std::unique_ptr<Viewer>>& viewers() const { return m_viewers; }
    std::uint64_t bytes() const
    {
        std::uint64_t sum = 0;
        for (const auto& viewer : m_viewers)
            sum += viewer->bytes;
        return sum;
    }
    int count(const std::function<bool(const Viewer&)>& which) const
    {
        return static_cast<int>(std::count_if(m_viewers.begin(), m_viewers.end(), [&](const auto& v) { return which(*v); }));
    }

private:
    static void take(Viewer& viewer, const char* data, std::size_t size)
    {
        viewer.bytes += size;
        if (!viewer.reader.take(data, size, [&](const FrameReader::Message& m) { viewer.fullFrames += m.full; }))
            viewer.closed = true;
    }
    void run(int epoll)
    {
        std::vector<char> buffer(256 * 1024);
        epoll_event events[64];
        while (!m_stop) {
            const int n = epoll_wait(epoll, events, 64, 20);
            for (int k = 0; k < n; ++k) {
                auto& viewer = *static_cast<Viewer*>(events[k].data.ptr);
                const ssize_t got = recv(viewer.fd, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    take(viewer, buffer.data(), static_cast<std::size_t>(got));
                } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    epoll_ctl(epoll, EPOLL_CTL_DEL, viewer.fd, nullptr);
                    viewer.closed = true;
                }
            }
        }
    }

    std::vector<int> m_epolls;
    std::vector<std::thread> m_threads;
    std::vector<std::unique_ptr<Viewer>> m_viewers;
    std::atomic<bool> m_stop {false};
};

// A browser opening the page: the HTTP GET answered whole, then the WebSocket, up to its first
// full frame. Its milliseconds and that frame's bytes on the wire; -1 ms when it never came.
struct PageLoad {
    double ms = -1;
    std::size_t fullFrameBytes = 0;
};
PageLoad loadPage(const std::string& token)
{
    PageLoad load;
    const std::int64_t start = nowNs();
    const int page = connectLoopback(kWebPort, Connect::Blocking);
    if (page < 0)
        return load;
    std::string answer;
    if (sendAll(page, "GET /?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
        while (readMore(page, answer)) {
        }
    close(page);  // the door closes a page's connection once it is sent
    if (answer.rfind("HTTP/1.1 200", 0) != 0)
        return load;
    std::string rest;
    const int socket = openWebSocket(token, rest);
    if (socket < 0)
        return load;
    FrameReader reader;
    bool open = true;
    while (open && load.ms < 0) {
        open = reader.take(rest.data(), rest.size(), [&](const FrameReader::Message& m) {
            if (m.full && load.ms < 0) {
                load.ms = double(nowNs() - start) / 1e6;
                load.fullFrameBytes = m.wireBytes;
            }
        });
        rest.clear();
        open = open && readMore(socket, rest);
    }
    close(socket);
    return load;
}

// What the device sends: the bench's pattern (01 ... FF, which the raw clients check), or text
// lines that each differ, so every line of the screen changes between two frames (the door's
// worst case).
class DeviceStream {
public:
    static constexpr std::size_t kChunk = 10000;

    explicit DeviceStream(bool text)
    {
        if (!text) {
            m_period = 255;
            for (std::size_t i = 0; i < m_period + kChunk; ++i)
                m_bytes.push_back(static_cast<char>(patternByte(i)));
            return;
        }
        for (int line = 0; line < 1000; ++line) {
            char text[96];
            std::snprintf(text, sizeof text, "%06d the device writes a line of its own, different from the one before: %c\r\n",
                          line, 'A' + line % 26);
            m_bytes += text;
        }
        m_period = m_bytes.size();
        m_bytes += m_bytes.substr(0, kChunk);
    }
    const char* at(std::uint64_t offset) const { return m_bytes.data() + offset % m_period; }

private:
    std::string m_bytes;
    std::size_t m_period = 1;
};

struct Fed {
    std::uint64_t bytes = 0;
    double seconds = 0;
    double mbps() const { return seconds > 0 ? double(bytes) / seconds / 1e6 : 0; }
};
// The stream from offset 0 at `rate` bytes a second, in kChunk writes on a schedule, for
// `seconds`; a relay that cannot keep up holds the writer back, and the rate fed says so.
Fed feedPaced(Device& device, const DeviceStream& stream, double rate, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    Fed fed;
    for (;;) {
        const auto due = start + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(double(fed.bytes) / rate));
        if (due - start >= std::chrono::duration<double>(seconds))
            break;
        std::this_thread::sleep_until(due);
        device.writeAll(stream.at(fed.bytes), DeviceStream::kChunk);
        fed.bytes += DeviceStream::kChunk;
    }
    fed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return fed;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string fmt(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

struct RawRun {
    Fed fed;
    double cpuPercent = 0;
    int intact = 0;
};
// kViewers raw clients on the relay's TCP port, fed the pattern, every byte checked.
RawRun runRaw(Relay& relay, double seconds)
{
    RawRun run;
    auto pool = reachAll(relay, kViewers);
    const double cpu = cpuSeconds(relay.pid());
    run.fed = feedPaced(relay.device(), DeviceStream(false), kRate, seconds);
    run.cpuPercent = 100 * (cpuSeconds(relay.pid()) - cpu) / run.fed.seconds;
    ClientPool::waitFor([&] {
        for (int i = 0; i < pool->size(); ++i)
            if (!pool->client(i).closed && pool->client(i).received < run.fed.bytes)
                return false;
        return true;
    }, 30);
    for (int i = 0; i < pool->size(); ++i) {
        const ClientState& c = pool->client(i);
        run.intact += !c.closed && c.received == run.fed.bytes && c.errors == 0;
    }
    return run;
}

struct ViewersRun {
    Fed fed;
    double cpuPercent = 0;
    int kept = 0;               // still open, and served
    double perViewer = 0;       // bytes a second
    double fullFrame = 0;       // bytes on the wire, the median of the pages' first frames
    std::vector<double> loads;  // ms from each page's GET to its first full frame (1e9: never)
    double framesRatio() const { return fullFrame > 0 ? perViewer / (kFramesPerSecond * fullFrame) : 0; }
};
// kViewers viewers on the door while the device sends `stream`; kProbes pages opened meanwhile.
ViewersRun runViewers(Relay& relay, const std::string& token, const DeviceStream& stream, double seconds)
{
    ViewersRun run;
    ViewerPool viewers(token, kViewers);
    ClientPool::waitFor([&] { return viewers.count([](const Viewer& v) { return v.fullFrames > 0; }) == kViewers; }, 10);
    std::vector<double> fullBytes;
    const double cpu = cpuSeconds(relay.pid());
    const std::uint64_t before = viewers.bytes();
    std::thread device([&] { run.fed = feedPaced(relay.device(), stream, kRate, seconds); });
    for (int probe = 1; probe <= kProbes; ++probe) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / (kProbes + 1)));
        const PageLoad load = loadPage(token);
        run.loads.push_back(load.ms < 0 ? 1e9 : load.ms);
        if (load.ms >= 0)
            fullBytes.push_back(double(load.fullFrameBytes));
    }
    device.join();
    run.cpuPercent = 100 * (cpuSeconds(relay.pid()) - cpu) / run.fed.seconds;
    run.perViewer = double(viewers.bytes() - before) / kViewers / run.fed.seconds;
    run.fullFrame = median(fullBytes);
    run.kept = viewers.count([](const Viewer& v) { return !v.closed && v.fullFrames > 0; });
    return run;
}

}  // namespace

const std::vector<WebFigure>& webFigures()
{
    static const std::vector<WebFigure> figures = {
        {"web: CPU 100 raw", "% core", true},
        {"web: CPU 100 viewers", "% core", true},
        {"web: CPU viewers/raw", "x", true},
        {"web: fed, raw run", "MB/s", false},
        {"web: fed, viewers run", "MB/s", false},
        {"web: CPU/MB viewers/raw", "x", true},
        {"web: raw clients intact", "of 100", false},
        {"web: viewers kept", "of 100", false},
        {"web: per viewer", "KB/s", true},
        {"web: viewer/30 full", "x", true},
        {"web: text, CPU viewers", "% core", true},
        {"web: text, per viewer", "KB/s", true},
        {"web: text, 30 full frames", "KB/s", false},
        {"web: text, viewer/30 full", "x", true},
        {"web: GET to frame p50", "ms", true},
        {"web: GET to frame max", "ms", true},
    };
    return figures;
}

std::string webServerIni()
{
    std::random_device random;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%08x", random());
        token += word;
    }
    return "[Web]\nPort=" + std::to_string(kWebPort) + "\nAddress=127.0.0.1\nToken=" + token + "\n";
}

void runWebViewers(Relay& relay, double seconds, std::map<std::string, double>& results,
                   const std::function<void(const std::string&)>& say)
{
    const std::string token = tokenOf(relay.prefix());
    const RawRun raw = runRaw(relay, seconds);
    say(fmt("100 raw clients, the pattern paced at 10 MB/s: fed %.1f MB/s, server CPU %.0f%%, %.0f intact",
            raw.fed.mbps(), raw.cpuPercent, raw.intact));
    const ViewersRun pattern = runViewers(relay, token, DeviceStream(false), seconds);
    say(fmt("100 viewers, the same: fed %.1f MB/s, server CPU %.0f%%, %.0f kept; each got %.1f KB/s",
            pattern.fed.mbps(), pattern.cpuPercent, pattern.kept, pattern.perViewer / 1e3));
    const ViewersRun text = runViewers(relay, token, DeviceStream(true), seconds);
    say(fmt("100 viewers, changing text lines at 10 MB/s: fed %.1f MB/s, server CPU %.0f%%, %.0f kept", text.fed.mbps(),
            text.cpuPercent, text.kept));
    say(fmt("  each got %.1f KB/s; 30 full frames a second: %.1f KB/s (one: %.0f bytes): %.2fx", text.perViewer / 1e3,
            kFramesPerSecond * text.fullFrame / 1e3, text.fullFrame, text.framesRatio()));
    std::vector<double> loads = pattern.loads;
    loads.insert(loads.end(), text.loads.begin(), text.loads.end());
    results["web: CPU 100 raw"] = raw.cpuPercent;
    results["web: CPU 100 viewers"] = pattern.cpuPercent;
    results["web: CPU viewers/raw"] = raw.cpuPercent > 0 ? pattern.cpuPercent / raw.cpuPercent : 0;
    results["web: fed, raw run"] = raw.fed.mbps();
    results["web: fed, viewers run"] = pattern.fed.mbps();
    results["web: CPU/MB viewers/raw"] = raw.cpuPercent > 0 && pattern.fed.mbps() > 0
        ? (pattern.cpuPercent / pattern.fed.mbps()) / (raw.cpuPercent / raw.fed.mbps()) : 0;
    results["web: raw clients intact"] = raw.intact;
    results["web: viewers kept"] = std::min(pattern.kept, text.kept);
    results["web: per viewer"] = pattern.perViewer / 1e3;
    results["web: viewer/30 full"] = pattern.framesRatio();
    results["web: text, CPU viewers"] = text.cpuPercent;
    results["web: text, per viewer"] = text.perViewer / 1e3;
    results["web: text, 30 full frames"] = kFramesPerSecond * text.fullFrame / 1e3;
    results["web: text, viewer/30 full"] = text.framesRatio();
    results["web: GET to frame p50"] = median(loads);
    results["web: GET to frame max"] = *std::max_element(loads.begin(), loads.end());
    say(fmt("page GET to its first full frame during the streams: p50 %.1f ms, max %.1f ms (%.0f pages)",
            results["web: GET to frame p50"], results["web: GET to frame max"], double(loads.size())));
}

}  // namespace bench
