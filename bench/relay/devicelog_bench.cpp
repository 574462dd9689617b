// devicelog-bench: the server's device log writer fed a device stream at a set rate (100 MB/s by
// default) in the chunks the serial pass hands it, into real files rotated at 10 MiB. Afterwards
// the files are read back: every byte fed must be in them or counted in a "lost" event, and the
// run says which of the two it was. With --rate 0 the stream goes as fast as add() takes it.
#include "components/devicelog/logwriter.h"
#include "platform/base/commandline.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace tidewire::devicelog;
using Clock = std::chrono::steady_clock;

const char* const kUsage =
    "usage: devicelog-bench [--rate MB/s] [--seconds S] [--chunk BYTES] [--dir DIR] [--repeat N]\n"
    "Feeds the device log writer a stream at MB/s (100; 0: as fast as it takes it) in chunks of\n"
    "BYTES (4096) for S seconds (5) into a fresh folder under DIR (the temporary folder), then\n"
    "reads the files back: bytes written, bytes the writer counted lost, bytes unaccounted for.\n";

struct Settings {
    double rate = 100;
    double seconds = 5;
    std::size_t chunk = 4096;
    std::string dir = fs::temp_directory_path().string();
    int repeat = 1;
};

struct Result {
    std::uint64_t fed = 0, written = 0, lostCounted = 0;
    double addSeconds = 0;    // feeding
    double drainSeconds = 0;  // from the last add until everything was written
    double cpuPercent = 0;    // of one core, the feeding thread and the writer together
    int files = 0;
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::int64_t wallMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The device bytes in the folder's files and the losses their "lost" events count.
void readBack(const std::string& folder, Result& r)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ++r.files;
        for (const Record& record : parseLog(bytes).records) {
            if (record.kind == Kind::Device)
                r.written += record.payload.size();
            else if (record.kind == Kind::Event && record.payload.rfind("lost ", 0) == 0)
                r.lostCounted += std::strtoull(record.payload.c_str() + 5, nullptr, 10);
        }
    }
}

Result runOnce(const Settings& s)
{
    std::string folder = s.dir + "/tidewire-devicelog-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("devicelog-bench: mkdtemp");
        std::exit(1);
    }
    Result r;
    std::string chunk(s.chunk, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>(i * 7 + 1);
    {
        LogWriter writer({folder, "COM1", 10u << 20, true, 1000000});  // keep everything to count it
        const double cpuBefore = cpuSeconds();
        const auto start = Clock::now();
        const auto end = start + std::chrono::duration<double>(s.seconds);
        for (auto now = start; now < end; now = Clock::now()) {
            // Paced like a device: what the rate allows by now, in whole chunks.
            const double due = s.rate > 0 ? s.rate * 1e6 * std::chrono::duration<double>(now - start).count() : 1e300;
            while (double(r.fed) < due && Clock::now() < end) {
                writer.add(Kind::Device, wallMicros(), chunk);
                r.fed += chunk.size();
            }
            if (s.rate > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto added = Clock::now();
        r.addSeconds = std::chrono::duration<double>(added - start).count();
        writer.sync();
        r.drainSeconds = std::chrono::duration<double>(Clock::now() - added).count();
        r.cpuPercent = 100 * (cpuSeconds() - cpuBefore) / (r.addSeconds + r.drainSeconds);
    }
    readBack(folder, r);
    fs::remove_all(folder);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "devicelog-bench", kUsage); status >= 0)
        return status;
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return tidewire_unknown_option("devicelog-bench", argv[i], kUsage);
        if (arg == "--rate")
            s.rate = std::atof(argv[++i]);
        else if (arg == "--seconds")
            s.seconds = std::atof(argv[++i]);
        else if (arg == "--chunk")
            s.chunk = std::max<std::size_t>(1, std::strtoull(argv[++i], nullptr, 10));
        else if (arg == "--dir")
            s.dir = argv[++i];
        else if (arg == "--repeat")
            s.repeat = std::max(1, std::atoi(argv[++i]));
        else
            return tidewire_unknown_option("devicelog-bench", argv[i], kUsage);
    }
    int status = 0;
    for (int run = 1; run <= s.repeat; ++run) {
        const Result r = runOnce(s);
        const std::uint64_t unaccounted = r.fed - std::min(r.fed, r.written + r.lostCounted);
        std::printf("run %d: fed %.1f MB in %.2f s (%.1f MB/s, %zu-byte chunks); written %.1f MB in %d files (%.1f MB/s), "
                    "drained %.3f s after the last add; CPU %.0f%%; lost and counted %.1f MB; unaccounted %llu bytes: %s\n",
                    run, double(r.fed) / 1e6, r.addSeconds, double(r.fed) / 1e6 / r.addSeconds, s.chunk,
                    double(r.written) / 1e6, r.files, double(r.written) / 1e6 / (r.addSeconds + r.drainSeconds), r.drainSeconds, r.cpuPercent, double(r.lostCounted) / 1e6,
                    static_cast<unsigned long long>(unaccounted),
                    unaccounted != 0         ? "BYTES MISSING"
                    : r.lostCounted == 0    ? "kept up"
                                            : "fell behind, losses counted");
        if (unaccounted != 0 || r.written > r.fed)
            status = 1;
    }
    return status;
}
