// The serial exception: a file exception of cause `generic` whose serial error code picks its text
// (string 23210 + code, the port name put in for "%1") and its help context (23210 + code).
#pragma once

#include "server/serial/fileexception.h"

class COXSerialCommException : public tidewire::FileException {
public:
    enum Code : int {
        noError = 0,
        notAvailable = 1,  // the port can't be opened
        breakDetect = 2,
        rxTimeout = 3,
        frameError = 7,
        parityError = 8,
        overrunError = 9,
        rxQueueOverflow = 10,
        txQueueFull = 11,
        ioError = 13,
        modeError = 14,
    };

    explicit COXSerialCommException(int code = noError, const QString& portName = QString(),
                                    const QString& failure = QString());

    // The text of the code with the port name ("Unknown Name" when empty). A code 0 that
    // carries a failure ("the write timed out...") names that failure instead of "No Error".
    QString errorText() const override;

    int m_nSerialCode;
    QString m_strFailure;  // what failed, for a code 0 raised by a failed read or write
    QString m_strDetail;   // for a port that can't be opened: "COM1 -> /dev/ttyUSB0: <reason>"

protected:
    UINT helpContext() const override;
};
