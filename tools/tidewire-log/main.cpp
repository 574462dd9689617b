// tidewire-log: prints the server's device log (files written under [Log] Folder): the device's
// lines with their times, the raw bytes, or the events; `follow` goes on as the log grows.
#include "components/vt220/vtconfig.h"
#include "platform/base/commandline.h"
#include "tools/tidewire-log/logfile.h"
#include "tools/tidewire-log/logtext.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

using namespace tidewire::logtool;

namespace {

const char* const kName = "tidewire-log";
const char* const kUsage =
    "usage: tidewire-log show [FILE|--dir DIR] [--since TIME] [--until TIME] [--text|--raw] [--events]\n"
    "                         [--encoding dec|utf-8]\n"
    "       tidewire-log follow [FILE|--dir DIR] [--text|--raw] [--events] [--encoding dec|utf-8]\n"
    "Prints a Tidewire server's device log: the device's lines with their times (--text, the\n"
    "default), the device's bytes as they came (--raw), or the events alone (--events). With\n"
    "--dir, every *.twlog file of DIR in name order (follow: the newest, and each newer one).\n"
    "TIME is YYYY-MM-DD[ HH:MM[:SS]] in local time or @SECONDS since 1970. The text is read in\n"
    "the server's terminal encoding (vt220.ini of $TIDEWIRE_PREFIX) unless --encoding names one.\n";

// The server's terminal configuration in vt220.ini, whose encoding the server reads its device in.
constexpr const char* kServerTerminalConfig = "BKVT100Config";

struct Options {
    bool follow = false;
    std::string file;
    std::string dir;
    std::optional<std::int64_t> since, until;
    Output output = Output::Text;
    std::optional<tidewire::vt::Encoding> encoding;  // none: the server's
};

// The command line, or the exit status of a refused one.
std::optional<Options> parse(int argc, char** argv, int& status)
{
    Options o;
    status = 2;
    if (argc < 2)
        return tidewire_usage_error(kName, "name a command: show or follow", kUsage), std::nullopt;
    const std::string command = argv[1];
    if (command != "show" && command != "follow")
        return tidewire_usage_error(kName, ("unknown command " + command).c_str(), kUsage), std::nullopt;
    o.follow = command == "follow";
    bool raw = false, events = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((arg == "--dir" || arg == "--since" || arg == "--until" || arg == "--encoding") && !hasValue)
            return tidewire_usage_error(kName, (arg + " needs a value").c_str(), kUsage), std::nullopt;
        if (arg == "--dir") {
            o.dir = argv[++i];
        } else if ((arg == "--since" || arg == "--until") && !o.follow) {
            const auto time = parseTime(argv[++i]);
            if (!time)
                return tidewire_usage_error(kName, ("not a time: " + std::string(argv[i])).c_str(), kUsage), std::nullopt;
            (arg == "--since" ? o.since : o.until) = time;
        } else if (arg == "--encoding") {
            const std::string name = argv[++i];
            if (name != "dec" && name != "utf-8")
                return tidewire_usage_error(kName, ("not an encoding: " + name + " (dec or utf-8)").c_str(), kUsage), std::nullopt;
            o.encoding = name == "utf-8" ? tidewire::vt::Encoding::Utf8 : tidewire::vt::Encoding::Dec;
        } else if (arg == "--raw") {
            raw = true;
        } else if (arg == "--text") {
            raw = false;
        } else if (arg == "--events") {
            events = true;
        } else if (tidewire_is_option(argv[i])) {
            return tidewire_unknown_option(kName, argv[i], kUsage), std::nullopt;
        } else if (o.file.empty()) {
            o.file = arg;
        } else {
            return tidewire_usage_error(kName, "one FILE at most", kUsage), std::nullopt;
        }
    }
    if (o.file.empty() == o.dir.empty())
        return tidewire_usage_error(kName, "name a FILE or --dir DIR (not both)", kUsage), std::nullopt;
    if (raw && events)
        return tidewire_usage_error(kName, "--raw and --events exclude each other", kUsage), std::nullopt;
    o.output = events ? Output::Events : raw ? Output::Raw : Output::Text;
    status = 0;
    return o;
}

std::vector<std::string> logFiles(const std::string& dir, std::string& error)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".twlog" && entry.is_regular_file(ec))
            names.push_back(entry.path().string());
    if (ec)
        error = dir + ": " + ec.message();
    std::sort(names.begin(), names.end());
    return names;
}

class Run {
public:
    explicit Run(const Options& options)
        : m_options(options),
          m_printer(std::cout, options.output,
                    options.encoding ? *options.encoding : tidewire::vt220::loadConfig(kServerTerminalConfig).encoding)
    {
    }
    int status() const { return m_status; }

    // Reads what `file` holds now; damage and failures are told on stderr and make the status 1.
    bool read(LogFile& file)
    {
        std::string error;
        const bool done = file.readAvailable([this](const auto& r) { record(r); },
                                             [&](const auto& d) { damage(file, d); }, error);
        if (!done)
            fail(error);
        std::cout.flush();
        return done;
    }
    void finish(LogFile& file)
    {
        file.finish([&](const auto& d) { damage(file, d); });
        m_printer.flushLine();
        std::cout.flush();
    }
    void fail(const std::string& error)
    {
        std::cerr << kName << ": " << error << '\n';
        m_status = 1;
    }

private:
    void record(const tidewire::devicelog::Record& r)
    {
        if ((m_options.since && r.micros < *m_options.since) || (m_options.until && r.micros >= *m_options.until))
            return;
        m_printer.record(r);
    }
    void damage(const LogFile& file, const tidewire::devicelog::Damage& d)
    {
        m_printer.flushLine();
        std::cout.flush();
        std::cerr << kName << ": " << file.path() << ": damaged at bytes " << d.first << "-" << d.last << ": "
                  << d.what << " (what could be read around it is shown)\n";
        m_status = 1;
    }

    const Options& m_options;
    Printer m_printer;
    int m_status = 0;
};

int show(const Options& options)
{
    Run run(options);
    std::string error;
    const std::vector<std::string> paths = options.dir.empty() ? std::vector<std::string> {options.file}
                                                               : logFiles(options.dir, error);
    if (!error.empty())
        run.fail(error);
    for (const std::string& path : paths) {
        LogFile file(path);
        if (!file.open(error)) {
            run.fail(error);
            continue;
        }
        if (run.read(file))
            run.finish(file);
    }
    return run.status();
}

// Like tail -f: the file (or the newest of the folder) from its start, then whatever is added,
// moving on to each newer file of the folder; until the program is ended.
int follow(const Options& options)
{
    Run run(options);
    std::string path = options.file;
    std::string error;
    if (!options.dir.empty()) {
        const auto paths = logFiles(options.dir, error);
        if (paths.empty()) {
            run.fail(error.empty() ? options.dir + ": no *.twlog file" : error);
            return run.status();
        }
        path = paths.back();
    }
    auto file = std::make_unique<LogFile>(path);
    if (!file->open(error)) {
        run.fail(error);
        return run.status();
    }
    for (;;) {
        if (!run.read(*file))
            return run.status();
        if (!options.dir.empty()) {
            const auto paths = logFiles(options.dir, error);
            if (!paths.empty() && paths.back() > file->path()) {
                run.read(*file);
                run.finish(*file);
                file = std::make_unique<LogFile>(paths.back());
                if (!file->open(error)) {
                    run.fail(error);
                    return run.status();
                }
                continue;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // as tail -f polls
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, kName, kUsage); status >= 0)
        return status;
    int status = 0;
    const std::optional<Options> options = parse(argc, argv, status);
    if (!options)
        return status;
    std::ios::sync_with_stdio(false);
    return options->follow ? follow(*options) : show(*options);
}
