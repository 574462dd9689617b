// client-bench-feed STREAM: the paced device of the client benchmark. Opens a raw pty, links it as
// COM1 of $TIDEWIRE_PREFIX and waits for commands on standard input, one a line:
//   RATE SECONDS   writes STREAM (repeated) at RATE bytes per second for SECONDS, then prints
//                  "sent BYTES SECONDS" (the bytes written and the time it took);
//   END TEXT       writes TEXT followed by CR LF at once and prints "sent BYTES 0".
// Bytes from the port are read and dropped. Ends at the end of its input, removing the link.
#include "platform/base/commandline.h"
#include "platform/serial/pty.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void dropInput(int master)
{
    char sink[4096];
    while (read(master, sink, sizeof sink) > 0) {
    }
}

// Writes all of `size` bytes, waiting for room (and dropping what the port sends meanwhile).
void writeAll(int master, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(master, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        pollfd p {master, POLLOUT | POLLIN, 0};
        poll(&p, 1, 100);
        if (p.revents & POLLIN)
            dropInput(master);
    }
}

// Paces the stream: every 5 ms writes what the rate allows by then, in pieces of at most 64 KiB.
std::uint64_t feed(int master, const std::string& stream, double rate, double seconds, std::size_t& offset)
{
    const auto start = Clock::now();
    std::uint64_t sent = 0;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const double until = std::min(elapsed, seconds);
        const auto due = static_cast<std::uint64_t>(rate * until);
        while (sent < due) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>({due - sent, 64 * 1024, stream.size() - offset}));
            writeAll(master, stream.data() + offset, piece);
            sent += piece;
            offset = (offset + piece) % stream.size();
        }
        if (elapsed >= seconds)
            return sent;
        dropInput(master);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: TIDEWIRE_PREFIX=DIR client-bench-feed STREAM\n";
    if (const int status = tidewire_only_standard_options(argc, argv, "client-bench-feed", usage); status >= 0)
        return status;
    const char* prefix = std::getenv("TIDEWIRE_PREFIX");
    if (argc != 2 || !prefix)
        return tidewire_usage_error("client-bench-feed", argc != 2 ? "one STREAM" : "no TIDEWIRE_PREFIX", usage);
    std::ifstream in(argv[1], std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (stream.empty()) {
        std::fprintf(stderr, "client-bench-feed: %s is empty or unreadable\n", argv[1]);
        return 1;
    }
    tidewire::RawPty pty;
    if (!tidewire::openRawPty(pty)) {
        std::fprintf(stderr, "client-bench-feed: openpty: %s\n", std::strerror(errno));
        return 1;
    }
    const std::filesystem::path link = std::filesystem::path(prefix) / "ports" / "COM1";
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pty.slavePath, link);
    std::cout << "ready" << std::endl;

    std::size_t offset = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "END") {
            std::string text;
            std::getline(words, text);
            text += "\r\n";
            writeAll(pty.master, text.data(), text.size());
            std::cout << "sent " << text.size() << " 0" << std::endl;
            continue;
        }
        double seconds = 0;
        words >> seconds;
        const double rate = std::atof(first.c_str());
        const auto start = Clock::now();
        const std::uint64_t sent = feed(pty.master, stream, rate, seconds, offset);
        std::cout << "sent " << sent << " " << std::chrono::duration<double>(Clock::now() - start).count()
                  << std::endl;
    }
    std::filesystem::remove(link);
    close(pty.master);
    close(pty.slaveKeeper);
    return 0;
}
