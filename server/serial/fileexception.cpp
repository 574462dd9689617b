// File failures: causes from errno and the texts that name file and failure.
#include "server/serial/fileexception.h"

#include "platform/framework/messagebox.h"

#include <cerrno>
#include <cstring>

namespace tidewire {

FileException::FileException(Cause cause, LONG osError, QString fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
{
}

FileException::Cause FileException::causeFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EWOULDBLOCK: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EIO: return hardIO;
    default: return generic;
    }
}

QString FileException::errorText() const
{
    const QString name = m_strFileName.isEmpty() ? QStringLiteral("(unnamed file)") : m_strFileName;
    const QString system = m_lOsError > 0 ? QString::fromLocal8Bit(std::strerror(m_lOsError))
                                          : QString();
    switch (m_cause) {
    case fileNotFound: return QStringLiteral("%1 was not found.").arg(name);
    case accessDenied: return QStringLiteral("%1 could not be accessed: %2.").arg(name, system);
    case sharingViolation:
        return QStringLiteral("%1 is in use: another program holds it locked.").arg(name);
    case endOfFile:
        return QStringLiteral("%1 ended before its record was complete.").arg(name);
    case diskFull: return QStringLiteral("%1 could not be written: %2.").arg(name, system);
    case hardIO: return QStringLiteral("%1: a hardware I/O error occurred.").arg(name);
    case notRegularFile: return QStringLiteral("%1 is not a regular file.").arg(name);
    case none:
    case generic: break;
    }
    if (!system.isEmpty())
        return QStringLiteral("%1: %2.").arg(name, system);
    return QStringLiteral("%1: an unexpected file error occurred.").arg(name);
}

bool FileException::GetErrorMessage(char* buffer, UINT maxChars, UINT* context) const
{
    if (context)
        *context = helpContext();
    if (!buffer || maxChars == 0)
        return false;
    const QByteArray text = errorText().toLatin1();
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), maxChars - 1);
    std::memcpy(buffer, text.constData(), n);
    buffer[n] = '\0';
    return true;
}

int FileException::ReportError(UINT type) const
{
    return messageBox(errorText(), type, helpContext());
}

const char* FileException::what() const noexcept
{
    try {
        m_what = errorText().toStdString();
    } catch (...) {
        return "file error";
    }
    return m_what.c_str();
}

}  // namespace tidewire
