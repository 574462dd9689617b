// Damaged help files the tests make from the built "Tidewire Help.chm": cut short, with an
// object's recorded length beyond what the file can hold, a contents tree nested 30,000 deep
// (compiled with chmcmd), and a FIFO in the file's place. What libchm makes of some of them is
// libchm's affair; what the viewer shows for the others is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidewire::test {

struct DamagedHelp {
    std::string name;   // "Huge topic length.chm"
    std::string bytes;  // the file's content; unused for the FIFO
    bool fifo = false;
    // Part of the viewer's report line when it shows "::/Introducing Tidewire.htm" of the file,
    // `shows "Topic not found"`; empty where libchm decides (the viewer reports or ends alone).
    std::string report;
};

// The built help file's bytes.
std::string builtHelpBytes();

// `chm` with the directory entry of `object` recording `length` (its other entries move into the
// listing chunk's free space).
std::string withObjectLength(std::string chm, const std::string& object, std::uint64_t length);

// A help file titled "Nested" whose only topic, "Introducing Tidewire.htm", is the entry at each
// of `depth` nested levels of its contents; compiled with chmcmd in `folder`.
std::string deeplyNestedHelp(const std::string& folder, int depth);

// The damaged files, made with `folder` as a scratch folder.
std::vector<DamagedHelp> damagedHelpFiles(const std::string& folder);

// Puts `damaged` at `path`, replacing whatever is there.
void place(const DamagedHelp& damaged, const std::string& path);

}  // namespace tidewire::test
