// Serial exception texts and help contexts.
#include "server/serial/serialcommexception.h"

#include "server/serial/serialstrings.h"

COXSerialCommException::COXSerialCommException(int code, const QString& portName,
                                               const QString& failure)
    : FileException(generic, -1, portName), m_nSerialCode(code), m_strFailure(failure)
{
}

QString COXSerialCommException::errorText() const
{
    const QString name =
        m_strFileName.isEmpty() ? serialString(IDS_OX_UNKNOWNNAME) : m_strFileName;
    if (m_nSerialCode == noError && !m_strFailure.isEmpty())
        return QStringLiteral("%1:\n%2").arg(name, m_strFailure);
    QString text = serialString(helpContext());
    if (text.isEmpty())
        text = QStringLiteral("%1:\nSerial Error ") + QString::number(m_nSerialCode) + " !";
    return text.replace(QStringLiteral("%1"), name);
}

UINT COXSerialCommException::helpContext() const
{
    return IDS_OX_SERIALERROR_FIRST + static_cast<UINT>(m_nSerialCode);
}
