// Saving text through the profile layer's atomic replace.
#include "client/savetext.h"

#include "platform/profile/profilefile.h"

#include <QFile>

std::optional<QString> saveText(const QString& path, const QString& lines)
{
    const auto failure = tidewire::profile::replaceFile(QFile::encodeName(path).toStdString(),
                                                        (lines + QLatin1Char('\n')).toStdString());
    if (!failure)
        return std::nullopt;
    return QString::fromLocal8Bit(failure->message.c_str());
}
