// ExportFile: following links, refusing special files, and the atomic replace.
#include "tools/tidewire-reg/exportfile.h"

#include "tools/tidewire-reg/toolerror.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire::reg {

namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinks = 40;

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The path a chain of links starting at `path` ends at (which may not exist yet).
std::string followLinks(const std::string& path, const std::string& shown)
{
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0)
            return current;  // not a link (or nothing there): the path itself
        const std::string next(target, static_cast<std::size_t>(length));
        const std::size_t slash = current.rfind('/');
        current =
            next.front() == '/' || slash == std::string::npos ? next : current.substr(0, slash + 1) + next;
    }
    throw ToolError(shown + ": " + std::strerror(ELOOP));
}

}  // namespace

ExportFile::ExportFile(const std::string& file) : m_target(followLinks(file, file))
{
    const std::string shown = m_target == file ? file : file + " (" + m_target + ")";
    struct stat st {};
    if (::lstat(m_target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw ToolError(shown + ": not a regular file (" + kindOf(st.st_mode) + "); nothing was written");
        m_exists = true;
    } else if (errno != ENOENT) {
        throw ToolError(shown + ": " + std::strerror(errno));
    }
    m_temporary = m_target + ".tmp";
}

ExportFile::~ExportFile()
{
    if (m_written && !m_committed)
        std::remove(m_temporary.c_str());
}

void ExportFile::commit(const std::string& text)
{
    // A stale temporary file is replaced, never followed or opened: a link or special file put
    // there is not written through.
    ::unlink(m_temporary.c_str());
    FileDescriptor out = openRegularFile(m_temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!out)
        throw ToolError(m_temporary + ": cannot be written: " + openErrorText(errno));
    m_written = true;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw ToolError(m_temporary + ": writing failed: " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
    if (!out.close())
        throw ToolError(m_temporary + ": writing failed: " + std::strerror(errno));
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        throw ToolError(m_target + ": cannot be replaced: " + std::strerror(errno));
    m_committed = true;
}

}  // namespace tidewire::reg
