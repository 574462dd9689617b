// libchm behind ChmFile.
#include "platform/help/chmfile.h"

#include "platform/base/filedescriptor.h"
#include "platform/base/prefix.h"

#include <chm_lib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace tidewire::help {
namespace {

// #SYSTEM record codes (a DWORD version, then records of WORD code, WORD length, data).
constexpr unsigned kContentsFileCode = 0;
constexpr unsigned kDefaultTopicCode = 2;
constexpr unsigned kTitleCode = 3;

unsigned word(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// A record's text up to its NUL, as an object path when asked.
std::string recordText(const std::string& bytes, std::size_t at, std::size_t length, bool asPath)
{
    std::string text = bytes.substr(at, length);
    text.resize(strnlen(text.c_str(), text.size()));
    if (asPath && !text.empty() && text[0] != '/')
        text.insert(0, "/");
    return text;
}

// The most an object's recorded length may be in a file of `fileSize` bytes; the length comes
// from the file, and memory is taken for it before libchm reads a byte. Stored objects lie in
// the file; compressed ones expand, and LZX shrinks even the most repetitive help pages far less
// than this.
constexpr std::uint64_t kMaxExpansion = 64;

std::uint64_t maxObjectLength(int space, std::uint64_t fileSize)
{
    return space == CHM_UNCOMPRESSED ? fileSize : fileSize * kMaxExpansion;
}

int collectObject(chmFile*, chmUnitInfo* unit, void* context)
{
    const std::string path = unit->path;
    if (path.size() > 1 && path[0] == '/' && path[1] != '#' && path[1] != '$' && path.back() != '/')
        static_cast<std::vector<std::string>*>(context)->push_back(path);
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

ChmFile::ChmFile(const std::string& path) : m_path(path)
{
    // libchm only says "no" on failure, and would wait for ever on a FIFO: the file is opened
    // here first, only when it is a regular file, and libchm reads that very file through the
    // descriptor's name. An installed program's help file is in its package's data folder, not
    // beside it.
    const FileDescriptor fd = openRegularFile(tidewire::shippedBesideProgram(path), O_RDONLY);
    struct stat st {};
    if (!fd || fstat(fd.get(), &st) != 0) {
        m_status = errno == EINVAL || errno == EISDIR ? Status::NotCompiledHelp : Status::Unreadable;
        m_error = openErrorText(errno);
        return;
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
    m_file = chm_open(("/proc/self/fd/" + std::to_string(fd.get())).c_str());
    if (!m_file) {
        m_status = Status::NotCompiledHelp;
        m_error = "not a compiled help file";
        return;
    }
    m_status = Status::Open;
    readSystem();
}

ChmFile::~ChmFile()
{
    if (m_file)
        chm_close(m_file);
}

bool ChmFile::contains(const std::string& object) const
{
    chmUnitInfo unit {};
    return m_file && chm_resolve_object(m_file, object.c_str(), &unit) == CHM_RESOLVE_SUCCESS;
}

std::optional<std::string> ChmFile::read(const std::string& object) const
{
    chmUnitInfo unit {};
    if (!m_file || chm_resolve_object(m_file, object.c_str(), &unit) != CHM_RESOLVE_SUCCESS
        || unit.length > maxObjectLength(unit.space, m_size))
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(unit.length), '\0');
    const LONGINT64 got = chm_retrieve_object(
        m_file, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0, unit.length);
    if (got < 0 || static_cast<LONGUINT64>(got) != unit.length)
        return std::nullopt;
    return bytes;
}

std::vector<std::string> ChmFile::objects() const
{
    std::vector<std::string> paths;
    if (m_file)
        chm_enumerate(m_file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectObject, &paths);
    return paths;
}

void ChmFile::readSystem()
{
    const std::optional<std::string> system = read("/#SYSTEM");
    if (!system)
        return;
    for (std::size_t at = 4; at + 4 <= system->size();) {
        const unsigned code = word(*system, at);
        const std::size_t length = word(*system, at + 2);
        at += 4;
        if (at + length > system->size())
            break;
        if (code == kContentsFileCode)
            m_contentsFile = recordText(*system, at, length, true);
        else if (code == kDefaultTopicCode)
            m_defaultTopic = recordText(*system, at, length, true);
        else if (code == kTitleCode)
            m_title = recordText(*system, at, length, false);
        at += length;
    }
}

}  // namespace tidewire::help
