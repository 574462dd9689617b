// A recorded session as text: the bytes a program sent, the keys typed at it and the points where
// the screen was dumped, in the order they happened, so a replay splits the stream at the same
// points and needs neither the program nor its timing. One event per line:
//
//   @ 80x24 vt220-8 A\r    the terminal it ran in (first line), with its answerback if any; the
//                          level reads vt220-8:utf-8 when the terminal decoded UTF-8
//   < \e[2J\e[Hhello\r\n   program output (escaped as bytetext.h says; lines break after \n)
//   > 1\r                  keys typed
//   = 03-cursor-box        the screen was dumped under this name
//   # ...                  a comment
#pragma once

#include "components/vt220/emulator/terminal.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tidewire::vtrun {

struct RecordEvent {
    enum class Kind { Output, Keys, Dump };
    Kind kind;
    std::string data;  // bytes for Output and Keys, the name for Dump
};

// The terminal a program runs in.
struct RunSetup {
    int cols = 80;
    int rows = 24;
    vt::Emulation level = vt::Emulation::VT220_7Bit;
    std::string answerback;  // as set up, escapes not yet decoded
    vt::Encoding encoding = vt::Encoding::Dec;
};

struct Recording {
    RunSetup setup;
    std::vector<RecordEvent> events;
};

// Level names as options and recordings spell them: vt52, vt100, vt220-7, vt220-8.
std::optional<vt::Emulation> parseLevel(std::string_view name);
const char* levelOption(vt::Emulation level);
// Encoding names as options and recordings spell them: dec, utf-8.
std::optional<vt::Encoding> parseEncoding(std::string_view name);

// Writes events as they happen; output is flushed line by line so a crash loses little.
class RecordingWriter {
public:
    RecordingWriter(std::ostream& out, const RunSetup& setup);
    void output(std::string_view bytes);
    void keys(std::string_view bytes);
    void dump(std::string_view name);

private:
    std::ostream& m_out;
};

// Reads a recording; nullopt with `error` ("line 12: ...") when it is malformed.
std::optional<Recording> readRecording(std::string_view text, std::string& error);

}  // namespace tidewire::vtrun
