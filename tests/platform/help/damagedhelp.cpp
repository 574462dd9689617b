// Making the damaged help files: the directory of a .chm is patched in place, the deep one is
// compiled from generated sources.
#include "tests/platform/help/damagedhelp.h"

#include "tests/support/support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

std::uint64_t little(const std::string& bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

void putLittle32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * i));
}

// The directory's variable-length numbers: 7 bits a byte, most significant first, the top bit
// set on every byte but the last.
std::uint64_t readEncint(const std::string& bytes, std::size_t& at)
{
    std::uint64_t value = 0;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(at++));
        value = value << 7 | (c & 0x7F);
        if (!(c & 0x80))
            return value;
    }
}

std::string encint(std::uint64_t value)
{
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while (value >>= 7)
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return bytes;
}

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

std::string builtHelpBytes()
{
    return bytesOf(builtProgram("Tidewire Help.chm"));
}

std::string withObjectLength(std::string chm, const std::string& object, std::uint64_t length)
{
    // The header gives the directory's offset; the directory header its own length, the chunk
    // size and the number of chunks; listing chunks ("PMGL") hold the entries after a 20-byte
    // header, up to their free space: name, section, offset, length.
    const std::size_t directory = little(chm, 0x48, 8);
    const std::size_t firstChunk = directory + little(chm, directory + 8, 4);
    const std::size_t chunkSize = little(chm, directory + 0x10, 4);
    const std::size_t chunks = little(chm, directory + 0x2C, 4);
    for (std::size_t chunk = firstChunk; chunk < firstChunk + chunks * chunkSize; chunk += chunkSize) {
        if (chm.compare(chunk, 4, "PMGL") != 0)
            continue;
        const std::size_t free = little(chm, chunk + 4, 4);
        const std::size_t end = chunk + chunkSize - free;
        for (std::size_t at = chunk + 20; at < end;) {
            const std::size_t nameLength = readEncint(chm, at);
            const std::string name = chm.substr(at, nameLength);
            at += nameLength;
            readEncint(chm, at);  // section
            readEncint(chm, at);  // offset
            const std::size_t lengthAt = at;
            readEncint(chm, at);
            if (name != object)
                continue;
            const std::string encoded = encint(length);
            const std::size_t grown = encoded.size() - (at - lengthAt);
            if (encoded.size() < at - lengthAt || grown > free)
                throw std::runtime_error("no room for the new length of " + object);
            const std::string rest = chm.substr(at, end - at);
            chm.replace(lengthAt, encoded.size() + rest.size(), encoded + rest);
            putLittle32(chm, chunk + 4, static_cast<std::uint32_t>(free - grown));
            return chm;
        }
    }
    throw std::runtime_error("no directory entry for " + object);
}

std::string deeplyNestedHelp(const std::string& folder, int depth)
{
    write(folder + "/nested.hhp",
          "[OPTIONS]\nCompiled file=nested.chm\nContents file=nested.hhc\n"
          "Default topic=Introducing Tidewire.htm\nTitle=Nested\n\n[FILES]\nIntroducing Tidewire.htm\n");
    write(folder + "/Introducing Tidewire.htm", "<html><head><title>Nested</title></head><body>deep</body></html>");
    std::string contents;
    for (int i = 0; i < depth; ++i)
        contents += "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"n\">"
                    "<param name=\"Local\" value=\"Introducing Tidewire.htm\"></OBJECT>";
    for (int i = 0; i < depth; ++i)
        contents += "</UL>";
    write(folder + "/nested.hhc", contents);
    const std::string command = "cd '" + folder + "' && '" TIDEWIRE_CHMCMD "' --verbosity 0 nested.hhp >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("chmcmd failed in " + folder);
    return bytesOf(folder + "/nested.chm");
}

std::vector<DamagedHelp> damagedHelpFiles(const std::string& folder)
{
    const std::string built = builtHelpBytes();
    const std::string notHelp = "is not a compiled help file.";
    return {
        {"Cut to its header.chm", built.substr(0, 100), false, notHelp},
        {"Cut to 5000 bytes.chm", built.substr(0, 5000), false, ""},
        {"Cut in half.chm", built.substr(0, built.size() / 2), false, ""},
        {"One byte short.chm", built.substr(0, built.size() - 1), false, ""},
        {"Huge topic length.chm", withObjectLength(built, "/Introducing Tidewire.htm", 0xFFFFFFFFu), false,
         "shows \"Topic not found\""},
        {"Huge system length.chm", withObjectLength(built, "/#SYSTEM", 0xFFFFFFFFu), false,
         "shows \"Introducing Tidewire\""},
        {"Huge contents length.chm", withObjectLength(built, "/Tidewire Help.hhc", std::uint64_t {1} << 40), false,
         "shows \"Introducing Tidewire\""},
        {"Nested 30000 deep.chm", deeplyNestedHelp(folder, 30000), false, "\"Nested\" shows \"Nested\""},
        {"A FIFO.chm", "", true, notHelp},
    };
}

void place(const DamagedHelp& damaged, const std::string& path)
{
    ::unlink(path.c_str());
    if (damaged.fifo) {
        if (mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo " + path);
        return;
    }
    write(path, damaged.bytes);
}

}  // namespace tidewire::test
