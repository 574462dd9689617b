// File failures as values that can be thrown: a cause, the system error and the file's name,
// with a text naming both. The port settings file reports through it; the serial exception
// derives from it.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/framework/messagebox.h"

#include <QString>
#include <exception>
#include <string>

namespace tidewire {

class FileException : public std::exception {
public:
    enum Cause {
        none,
        generic,
        fileNotFound,
        accessDenied,
        sharingViolation,  // another holder has the file locked
        endOfFile,         // the file ended before the record was complete
        diskFull,
        hardIO,
        notRegularFile,    // a FIFO, a device or a folder where a file belongs
    };

    FileException(Cause cause, LONG osError, QString fileName);

    // Maps an errno value of an open, read or write to a cause.
    static Cause causeFromErrno(int error);

    // The text shown to the user; names the file and the failure.
    virtual QString errorText() const;

    // The text, ISO-8859-1, into `buffer` of `maxChars` bytes (NUL included); the help context
    // into `helpContext` when given. False when there is no room at all.
    bool GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const;

    // Shows the text in a message box of `type`; returns the button pressed.
    int ReportError(UINT type = MB_OK) const;

    // The text as UTF-8: handler boundaries show it.
    const char* what() const noexcept override;

    Cause m_cause;
    LONG m_lOsError;  // errno, or -1 when the failure has no system error
    QString m_strFileName;

protected:
    virtual UINT helpContext() const { return 0; }

private:
    mutable std::string m_what;
};

}  // namespace tidewire
