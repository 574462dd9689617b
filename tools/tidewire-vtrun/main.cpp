// tidewire-vtrun: runs a program on a pty inside the VT220 emulator without a display, types keys
// at it from a script, dumps screens as text, records the session, and replays recordings.
#include "platform/base/commandline.h"
#include "tools/tidewire-vtrun/options.h"
#include "tools/tidewire-vtrun/replay.h"
#include "tools/tidewire-vtrun/script.h"
#include "tools/tidewire-vtrun/session.h"

#ifdef TIDEWIRE_VTRUN_WINDOW
#include "platform/framework/poolthreads.h"
#include "tools/tidewire-vtrun/window.h"

#include <QApplication>
#endif

#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

using namespace tidewire::vtrun;

namespace {

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// Where dump NAME goes: OUTDIR/NAME.txt, or stdout under a heading when there is no OUTDIR.
bool emitDump(const std::string& outDir, const std::string& name, const std::string& dump)
{
    if (outDir.empty()) {
        std::cout << "=== " << name << "\n" << dump << std::flush;
        return true;
    }
    const std::string path = outDir + "/" + name + ".txt";
    if (writeFile(path, dump)) return true;
    std::cerr << "tidewire-vtrun: cannot write " << path << "\n";
    return false;
}

int runReplay(const Options& o)
{
    const auto text = readFile(o.replayFile);
    if (!text) {
        std::cerr << "tidewire-vtrun: cannot read " << o.replayFile << "\n";
        return 1;
    }
    std::string error;
    const auto recording = readRecording(*text, error);
    if (!recording) {
        std::cerr << "tidewire-vtrun: " << o.replayFile << ": " << error << "\n";
        return 1;
    }
    bool ok = true;
    replay(*recording, [&](const std::string& name, const std::string& dump) {
        ok = emitDump(o.outDir, name, dump) && ok;
    });
    return ok ? 0 : 1;
}

bool runScript(Session& session, const std::vector<ScriptStep>& steps, const std::string& outDir)
{
    int quietMs = 300;
    int limitMs = 10000;
    int dumps = 0;
    session.pumpUntilQuiet(quietMs, limitMs);
    for (const ScriptStep& step : steps) {
        switch (step.kind) {
        case ScriptStep::Kind::Answerback:
        case ScriptStep::Kind::Level: break;  // applied to the set-up before the start
        case ScriptStep::Kind::Quiet: quietMs = step.number; break;
        case ScriptStep::Kind::Limit: limitMs = step.number; break;
        case ScriptStep::Kind::Wait: session.pumpFor(step.number); break;
        case ScriptStep::Kind::Type:
        case ScriptStep::Kind::Key:
            if (!session.running()) {
                std::cerr << "tidewire-vtrun: the program ended before the script did\n";
                return false;
            }
            if (step.kind == ScriptStep::Kind::Type) session.type(step.text);
            else session.press(step.key, step.mods);
            session.pumpUntilQuiet(quietMs, limitMs);
            break;
        case ScriptStep::Kind::Dump: {
            char number[16];
            std::snprintf(number, sizeof number, "%02d-", ++dumps);
            const std::string name = number + step.text;
            if (!emitDump(outDir, name, session.dump(name))) return false;
            break;
        }
        }
    }
    return true;
}

// The script's steps, with its set-up lines applied to `o`; nullopt after an error message.
std::optional<std::vector<ScriptStep>> loadScript(Options& o)
{
    if (o.scriptFile.empty()) return std::vector<ScriptStep>();
    const auto text = readFile(o.scriptFile);
    std::string error;
    auto steps = text ? parseScript(*text, error) : std::nullopt;
    if (!steps) {
        std::cerr << "tidewire-vtrun: " << o.scriptFile << ": "
                  << (text ? error : "cannot read the file") << "\n";
        return std::nullopt;
    }
    for (const ScriptStep& step : *steps) {
        if (step.kind == ScriptStep::Kind::Answerback) o.setup.answerback = step.text;
        if (step.kind == ScriptStep::Kind::Level) o.setup.level = step.level;
    }
    return steps;
}

void dumpWhenQuiet(Session& session, int quietMs)
{
    int dumps = 0;
    while (session.running()) {
        if (!session.pumpUntilQuiet(quietMs, INT_MAX)) continue;
        const std::string name = "quiet-" + std::to_string(++dumps);
        emitDump("", name, session.dump(name));
    }
}

int runLive(Options o, int argc, char** argv)
{
    const auto steps = loadScript(o);
    if (!steps) return 1;
    std::ofstream recordStream;
    std::optional<RecordingWriter> recorder;
    if (!o.recordFile.empty()) {
        recordStream.open(o.recordFile, std::ios::binary | std::ios::trunc);
        if (!recordStream) {
            std::cerr << "tidewire-vtrun: cannot write " << o.recordFile << "\n";
            return 1;
        }
        recorder.emplace(recordStream, o.setup);
    }
    std::string error;
    auto child = PtyChild::start(o.program, o.setup.cols, o.setup.rows, error);
    if (!child) {
        std::cerr << "tidewire-vtrun: " << error << "\n";
        return 1;
    }
    HostLink link;
    tidewire::vt::Terminal terminal(runSettings(o.setup), &link);
    Session session(*child, terminal, link, recorder ? &*recorder : nullptr);

#ifdef TIDEWIRE_VTRUN_WINDOW
    if (o.window) {
        QApplication app(argc, argv);
        tidewire::GlobalThreadPoolEnd poolEnd;  // Qt paints on its pool: its threads end before the app
        const int status = runWindow(*child, terminal, link, recorder ? &*recorder : nullptr, o.stats);
        if (o.dumpAtEnd) emitDump("", "end", session.dump("end"));
        return status;
    }
#endif
    (void)argc;
    (void)argv;
    if (!o.scriptFile.empty()) {
        if (!runScript(session, *steps, o.outDir)) return 1;
    } else if (o.quietDumpMs > 0) {
        dumpWhenQuiet(session, o.quietDumpMs);
    } else {
        session.pumpUntilEnd();
    }
    if (o.dumpAtEnd) emitDump("", "end", session.dump("end"));
    if (!o.scriptFile.empty()) return 0;
    return child->waitExit().value_or(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "tidewire-vtrun", kUsage); status >= 0)
        return status;
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options)
        return tidewire_usage_error("tidewire-vtrun", error.c_str(), kUsage);
    return options->replayFile.empty() ? runLive(*options, argc, argv) : runReplay(*options);
}
