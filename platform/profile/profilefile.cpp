// Reading and replacing profile files: flock on "<file>.lock", temporary file in the same
// folder, fsync of the file and of the folder, rename over the old file.
#include "platform/profile/profilefile.h"

#include "platform/base/filedescriptor.h"
#include "platform/base/prefix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire::profile {

namespace {

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile() { if (!m_kept) ::unlink(m_path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    char* buffer() { return m_path.data(); }
    const std::string& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

std::string baseName(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileError failure(const std::string& path, const char* what, int err,
                  const std::string& reason)
{
    return FileError {err, baseName(path) + " (" + path + "): " + what + ": " + reason};
}

FileError failure(const std::string& path, const char* what, int err)
{
    return failure(path, what, err, std::strerror(err));
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<FileError> replaceFile(const std::string& path, const std::string& text)
{
    TemporaryFile temporary(path + ".XXXXXX");
    FileDescriptor fd(::mkstemp(temporary.buffer()));
    if (!fd.valid())
        return failure(path, "cannot create a temporary file", errno);
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0 || !writeAll(fd.get(), text) || ::fsync(fd.get()) != 0)
        return failure(path, "cannot write", errno);
    if (!fd.close())
        return failure(path, "cannot write", errno);
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        return failure(path, "cannot replace", errno);
    temporary.keep();
    FileDescriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
    return std::nullopt;
}

std::string windowsDirectory()
{
    return prefixFile("windows");
}

std::string resolveProfilePath(const std::string& fileName)
{
    if (fileName.find('/') != std::string::npos)
        return fileName;
    return windowsDirectory() + "/" + fileName;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<Document> load(const std::string& path, FileError* error)
{
    const FileDescriptor fd = openRegularFile(path, O_RDONLY);
    if (!fd.valid()) {
        if (errno == ENOENT)
            return Document();
        if (error)
            *error = failure(path, "cannot open", errno, openErrorText(errno));
        return std::nullopt;
    }
    std::string text;
    char chunk[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = failure(path, "cannot read", errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return Document(text);
}

std::optional<FileError> update(const std::string& path,
                                const std::function<bool(Document&)>& change)
{
    std::string folder = folderOf(path);
    if (!makeFolders(folder))
        return failure(folder, "cannot create the folder", errno);
    std::string lockPath = path + ".lock";
    FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock.valid())
        return failure(lockPath, "cannot open the lock file", errno);
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return failure(lockPath, "cannot lock", errno);

    FileError error;
    std::optional<Document> document = load(path, &error);
    if (!document)
        return error;
    const std::string before = document->text();
    if (!change(*document))
        return std::nullopt;
    std::string after = document->text();
    if (after == before)
        return std::nullopt;
    return replaceFile(path, after);
}

}  // namespace tidewire::profile
