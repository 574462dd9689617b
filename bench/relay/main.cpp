// relay-bench: BKVT100Serv, ser2net (default and tuned) and the minimal fan-out loop side by side,
// each fed the same pattern from its own pty, every client's bytes verified. Prints each figure
// as it is measured, then a table with the server's ratios to the others.
#include "bench/relay/procinfo.h"
#include "bench/relay/relays.h"
#include "bench/relay/replay.h"
#include "bench/relay/scenarios.h"
#include "bench/relay/webviewers.h"
#include "platform/base/commandline.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace bench;

struct Figure {
    std::string name;
    std::string unit;
    bool lowerIsBetter;
};

struct Settings {
    double feedSeconds = 1.5;
    double trickleSeconds = 3;
    double idleSeconds = 10;
    int idleClients = 1000;
    std::vector<std::string> only;
    std::vector<std::string> scenarios;  // empty: all of them
    std::vector<int> clientCounts;       // of the throughput and trickle runs; empty: all of them
    int repeat = 1;                      // runs of everything; with more than one, their medians too

    bool wants(const char* scenario) const
    {
        return scenarios.empty() || std::find(scenarios.begin(), scenarios.end(), scenario) != scenarios.end();
    }
    bool wantsClients(int n) const
    {
        return clientCounts.empty() || std::find(clientCounts.begin(), clientCounts.end(), n) != clientCounts.end();
    }
};

using Results = std::map<std::string, double>;  // figure name -> value

const std::vector<RelaySetup> kRelays = {
    {"BKVT100Serv", RelayKind::Server, 5023},
    {"BKVT100Serv-shown", RelayKind::ServerShown, 5023},  // the server listens on 5023 only
    {"BKVT100Serv-listed", RelayKind::ServerListed, 5023},
    {"BKVT100Serv-logged", RelayKind::ServerLogged, 5023},  // every device byte into the device log
    {"BKVT100Serv-replay", RelayKind::ServerReplay, 5023},  // each new client gets the screen first
    {"BKVT100Serv-headless", RelayKind::ServerHeadless, 5023},  // --headless: no window, boxes on stderr
    {"BKVT100Serv-web", RelayKind::ServerWeb, 5023},  // its browser door open: the "web" scenario only
    {"BKVT100Serv-telnet", RelayKind::ServerTelnet, 2217},  // the clients through the telnet door
    {"ser2net", RelayKind::Ser2netDefault, 5024},
    {"ser2net-tuned", RelayKind::Ser2netTuned, 5025},
    {"ser2net-rfc2217", RelayKind::Ser2netRfc2217, 5028},  // tuned, behind its telnet(rfc2217) accepter
    {"floor", RelayKind::MinimalLoop, 5026},
    {"floor-1read", RelayKind::MinimalLoopSingleRead, 5027},
};

std::vector<Figure> figures()
{
    std::vector<Figure> f;
    for (int n : {1, 10, 100, 1000})
        f.push_back({"throughput " + std::to_string(n) + (n == 1 ? " client" : " clients"), "MB/s", false});
    for (int n : {1, 100, 1000}) {
        const std::string who = std::to_string(n) + (n == 1 ? " client" : " clients");
        f.push_back({"trickle " + who + " CPU", "% core", true});
        f.push_back({"trickle " + who + " p50", "us", true});
        f.push_back({"trickle " + who + " p99", "us", true});
    }
    f.push_back({"latency p50", "us", true});
    f.push_back({"latency p99", "us", true});
    f.push_back({"latency 10 clients p50", "us", true});
    f.push_back({"latency 10 clients p99", "us", true});
    f.push_back({"latency 100 clients p50", "us", true});
    f.push_back({"latency 100 clients p99", "us", true});
    f.push_back({"100 at once, all served", "s", true});
    f.push_back({"100 at once, served", "of 100", false});
    f.push_back({"replay 1000 at once, all", "s", true});
    f.push_back({"replay 1000 at once, whole", "of 1000", false});
    f.push_back({"idle CPU", "% core", true});
    f.push_back({"RSS per idle client", "KiB", true});
    f.push_back({"stall: each of nine", "MB/s", false});
    f.push_back({"stall: tenth dropped", "1=yes", false});
    for (const WebFigure& web : webFigures())
        f.push_back({web.name, web.unit, web.lowerIsBetter});
    return f;
}

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

void line(const char* relay, const std::string& text) { std::printf("  %-14s %s\n", relay, text.c_str()); std::fflush(stdout); }

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void printThroughput(const RelaySetup& setup, const Throughput& t, Results& r)
{
    const int n = t.clients;
    r["throughput " + std::to_string(n) + (n == 1 ? " client" : " clients")] = t.aggregateMBps;
    line(setup.name.c_str(), fmt("%4d clients: %8.1f MB/s aggregate; fed %.1f MB; intact %d, dropped %d, corrupt %d; "
                                "relay CPU %.0f%%", n, t.aggregateMBps, double(t.fed) / 1e6, t.intact, t.dropped,
                                t.corrupt, t.relayCpuPercent));
}

// Single bytes at 115200 baud: 11520 writes a second, the worst case of interactive traffic.
void runTrickle(Relay& relay, ClientPool& pool, int n, const RelaySetup& setup, const Settings& s, Results& r)
{
    const Trickle t = measureTrickle(relay, pool, 11520, s.trickleSeconds);
    const std::string who = std::to_string(n) + (n == 1 ? " client" : " clients");
    r["trickle " + who + " CPU"] = t.relayCpuPercent;
    r["trickle " + who + " p50"] = t.p50us;
    r["trickle " + who + " p99"] = t.p99us;
    line(setup.name.c_str(), fmt("trickle: %4d clients, %llu single bytes at 11520/s: relay CPU %.0f%%; p50 %.0f us, "
                                "p99 %.0f us to the last client (%d lost); intact %d", t.clients,
                                static_cast<unsigned long long>(t.fed), t.relayCpuPercent, t.p50us, t.p99us,
                                t.lost, t.intact));
}

// The idle clients stay for the 1000-client throughput, so a slow acceptor is waited for once.
void runIdleAndThousand(Relay& relay, const RelaySetup& setup, const Settings& s, Results& r)
{
    if (!s.wants("idle") && !(s.wantsClients(s.idleClients) && (s.wants("throughput") || s.wants("trickle"))))
        return;
    sleepSeconds(0.3);
    const long rssEmpty = rssKiB(relay.pid());
    auto pool = reachAll(relay, s.idleClients);
    const Idle idle = measureIdle(relay, *pool, rssEmpty, s.idleSeconds);
    r["idle CPU"] = idle.cpuPercent;
    r["RSS per idle client"] = idle.kibPerClient();
    line(setup.name.c_str(), fmt("idle: %d/%d clients reached; RSS %ld KiB empty, %ld KiB with them (%.1f KiB each); "
                                "CPU %.2f%% of a core over %.0f s", idle.served, idle.clients, idle.rssEmptyKiB,
                                idle.rssFullKiB, idle.kibPerClient(), idle.cpuPercent, s.idleSeconds));
    if (s.wants("throughput") && s.wantsClients(s.idleClients))
        printThroughput(setup, measureThroughput(relay, *pool, s.feedSeconds), r);
    if (s.wants("trickle") && s.wantsClients(s.idleClients))
        runTrickle(relay, *pool, s.idleClients, setup, s, r);
}

void runThroughput(Relay& relay, const RelaySetup& setup, const Settings& s, Results& r)
{
    if (!s.wants("throughput") && !s.wants("trickle"))
        return;
    for (int n : {1, 10, 100}) {
        if (!s.wantsClients(n))
            continue;
        auto pool = reachAll(relay, n);
        if (s.wants("throughput"))
            printThroughput(setup, measureThroughput(relay, *pool, s.feedSeconds), r);
        if (n != 10 && s.wants("trickle"))
            runTrickle(relay, *pool, n, setup, s, r);
    }
}

void runOthers(Relay& relay, const RelaySetup& setup, const Settings& s, Results& r)
{
    for (int n : {1, 10, 100}) {
        if (!s.wants("latency"))
            break;
        const Latency l = measureLatency(relay, 1000, n - 1);
        const std::string who = n == 1 ? std::string() : fmt(" %d clients", n);
        r["latency" + who + " p50"] = l.p50us;
        r["latency" + who + " p99"] = l.p99us;
        line(setup.name.c_str(), fmt("latency: %3d client%s, p50 %.0f us, p99 %.0f us to the last (%d probes, %d lost)", n,
                                    n == 1 ? " " : "s", l.p50us, l.p99us, l.samples, l.lost));
    }
    if (s.wants("burst")) {
        const Burst b = measureBurst(relay, 100);
        r["100 at once, all served"] = b.served == b.clients ? b.seconds : 1e9;
        r["100 at once, served"] = b.served;
        line(setup.name.c_str(), fmt("burst: %d/%d clients served (15 s allowed), the last of them after %.3f s", b.served,
                                    b.clients, b.seconds));
    }
    if (!s.wants("stall"))
        return;
    const Stall st = measureStall(relay, s.feedSeconds);
    r["stall: each of nine"] = st.nineMBpsEach;
    r["stall: tenth dropped"] = st.tenthDropped ? 1 : 0;
    line(setup.name.c_str(), fmt("stall: nine readers %.1f MB/s each (%.0f%% of the %.1f MB fed), %d/9 intact; the tenth %s "
                                "after %.1f KB%s", st.nineMBpsEach, 100 * st.nineShareOfFeed, double(st.fed) / 1e6,
                                st.nineIntact, st.tenthDropped ? "was dropped" : "stayed", double(st.tenthReceived) / 1e3,
                                st.tenthIntact ? " (and got everything)" : ""));
}

// The replaying server's clients get the screen before the stream, so only this is measured on it.
void runReplay(Relay& relay, const RelaySetup& setup, Results& r)
{
    const ReplayBurst b = measureReplayBurst(relay, 1000);
    r["replay 1000 at once, all"] = b.served == b.clients ? b.seconds : 1e9;
    r["replay 1000 at once, whole"] = b.served;
    line(setup.name.c_str(), fmt("replay: %d/%d clients got the whole %zu-byte screen (%d wrong), the last after %.3f s",
                                b.served, b.clients, b.snapshotBytes, b.wrong, b.seconds));
}

std::map<std::string, Results> runAll(const Settings& s, const std::string& binDir)
{
    std::map<std::string, Results> all;
    for (const RelaySetup& setup : kRelays) {
        if (!s.only.empty() && std::find(s.only.begin(), s.only.end(), setup.name) == s.only.end())
            continue;
        const bool replaying = setup.kind == RelayKind::ServerReplay;
        if (replaying && !s.wants("replay"))
            continue;
        std::printf("%s\n", setup.name.c_str());
        try {
            Results r;
            Relay relay(setup, binDir);
            if (replaying) {
                runReplay(relay, setup, r);
            } else if (setup.kind == RelayKind::ServerWeb) {
                if (s.wants("web"))
                    runWebViewers(relay, 3 * s.feedSeconds, r, [&](const std::string& text) { line(setup.name.c_str(), text); });
            } else {
                runIdleAndThousand(relay, setup, s, r);
                runThroughput(relay, setup, s, r);
                runOthers(relay, setup, s, r);
            }
            all[setup.name] = r;
        } catch (const std::exception& e) {
            line(setup.name.c_str(), std::string("not measured: ") + e.what());
        }
    }
    return all;
}

// A relay's figure; null when the relay or the figure was not measured.
const double* figureOf(const std::map<std::string, Results>& all, const std::string& relay, const std::string& figure)
{
    const auto r = all.find(relay);
    if (r == all.end())
        return nullptr;
    const auto f = r->second.find(figure);
    return f == r->second.end() ? nullptr : &f->second;
}

// The ratio columns of the table, each a relay against its anchor.
struct RatioColumn {
    const char* label;
    const char* relay;
    const char* anchor;
};
constexpr RatioColumn kRatioColumns[] = {
    {"srv/s2n-tuned", "BKVT100Serv", "ser2net-tuned"},
    {"srv/s2n", "BKVT100Serv", "ser2net"},
    {"srv/floor", "BKVT100Serv", "floor"},
    {"srv/floor-1r", "BKVT100Serv", "floor-1read"},
    {"shown/srv", "BKVT100Serv-shown", "BKVT100Serv"},
    {"shown/s2n-t", "BKVT100Serv-shown", "ser2net-tuned"},
    {"listed/srv", "BKVT100Serv-listed", "BKVT100Serv"},
    {"logged/srv", "BKVT100Serv-logged", "BKVT100Serv"},
    {"headless/srv", "BKVT100Serv-headless", "BKVT100Serv"},
    {"headless/shown", "BKVT100Serv-headless", "BKVT100Serv-shown"},
    {"telnet/srv", "BKVT100Serv-telnet", "BKVT100Serv"},
    {"telnet/s2n-2217", "BKVT100Serv-telnet", "ser2net-rfc2217"},
};

void printRatio(const std::map<std::string, Results>& all, const std::string& server, const std::string& other,
                const std::string& figure)
{
    const double* a = figureOf(all, server, figure);
    const double* b = figureOf(all, other, figure);
    if (!a || !b || *b == 0 || *a >= 1e9 || *b >= 1e9) {
        std::printf(" %13s", "-");
        return;
    }
    std::printf(" %13.2f", *a / *b);
}

// Each relay's figures as the median of the runs that measured them (the upper middle of an even
// count); a figure some run never reached counts as never reached.
std::map<std::string, Results> medians(const std::vector<std::map<std::string, Results>>& runs)
{
    std::map<std::string, std::map<std::string, std::vector<double>>> values;
    for (const auto& run : runs)
        for (const auto& [relay, results] : run)
            for (const auto& [figure, value] : results)
                values[relay][figure].push_back(value);
    std::map<std::string, Results> middle;
    for (auto& [relay, figures] : values)
        for (auto& [figure, measured] : figures) {
            std::sort(measured.begin(), measured.end());
            middle[relay][figure] = measured[measured.size() / 2];
        }
    return middle;
}

void printTable(const std::map<std::string, Results>& all)
{
    std::printf("\n%-26s %-7s", "figure", "unit");
    for (const RelaySetup& setup : kRelays)
        std::printf(" %14s", setup.name.c_str());
    for (const RatioColumn& column : kRatioColumns)
        std::printf(" %13s", column.label);
    std::printf("\n");
    for (const Figure& f : figures()) {
        std::printf("%-26s %-7s", f.name.c_str(), f.unit.c_str());
        for (const RelaySetup& setup : kRelays) {
            const double* value = figureOf(all, setup.name, f.name);
            if (!value)
                std::printf(" %14s", "-");
            else if (*value >= 1e9)
                std::printf(" %14s", "never");
            else
                std::printf(" %14.2f", *value);
        }
        for (const RatioColumn& column : kRatioColumns)
            printRatio(all, column.relay, column.anchor, f.name);
        std::printf("%s\n", f.lowerIsBetter ? "   (lower is better)" : "");
    }
}

void raiseDescriptorLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 4200)
        std::fprintf(stderr, "relay-bench: only %llu descriptors; 1000 clients need about 2100 per side\n",
                     static_cast<unsigned long long>(limit.rlim_cur));
}

const char* const kUsage =
    "usage: relay-bench [--quick] [--only BKVT100Serv|BKVT100Serv-shown|BKVT100Serv-listed|BKVT100Serv-logged|\n"
    "                   BKVT100Serv-replay|BKVT100Serv-headless|BKVT100Serv-web|BKVT100Serv-telnet|ser2net|\n"
    "                   ser2net-tuned|ser2net-rfc2217|floor|floor-1read]...\n"
    "                   [--scenario idle|throughput|trickle|latency|burst|stall|replay|web]...\n"
    "                   [--clients 1|10|100|1000]... [--repeat N]\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "relay-bench", kUsage); status >= 0)
        return status;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            s.feedSeconds = 0.5;
            s.idleSeconds = 3;
            s.trickleSeconds = 1;
        } else if (arg == "--only" && i + 1 < argc) {
            s.only.push_back(argv[++i]);
        } else if (arg == "--scenario" && i + 1 < argc) {
            s.scenarios.push_back(argv[++i]);
        } else if (arg == "--clients" && i + 1 < argc) {
            s.clientCounts.push_back(std::atoi(argv[++i]));
        } else if (arg == "--repeat" && i + 1 < argc) {
            s.repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            return tidewire_unknown_option("relay-bench", arg.c_str(), kUsage);
        }
    }
    raiseDescriptorLimit();
    const std::string binDir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::vector<std::map<std::string, Results>> runs;
    for (int run = 1; run <= s.repeat; ++run) {
        if (s.repeat > 1)
            std::printf("\nrun %d of %d\n", run, s.repeat);
        std::printf("the pty alone: %.1f MB/s\n", measurePtyAlone(s.feedSeconds));
        runs.push_back(runAll(s, binDir));
        printTable(runs.back());
    }
    if (s.repeat > 1) {
        std::printf("\nmedians of the %d runs:\n", s.repeat);
        printTable(medians(runs));
    }
    return runs.back().empty() ? 1 : 0;
}
