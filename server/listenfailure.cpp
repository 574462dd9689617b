// The holder of a listening port, as ss reports it.
#include "server/listenfailure.h"

#include <QProcess>
#include <QRegularExpression>

namespace {
constexpr int kAskMs = 2000;  // ss answers in milliseconds; a hung one must not hold the server
}

QString ListenerHolder(UINT port)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Hltnp"), QStringLiteral("sport = :%1").arg(port)});
    if (!ss.waitForFinished(kAskMs) || ss.exitStatus() != QProcess::NormalExit) {
        ss.kill();
        ss.waitForFinished(kAskMs);
        return QString();
    }
    // users:(("BKVT100Serv",pid=4242,fd=7))
    static const QRegularExpression user(QStringLiteral("\\(\\(\"([^\"]*)\",pid=(\\d+)"));
    const QRegularExpressionMatch found = user.match(QString::fromLocal8Bit(ss.readAllStandardOutput()));
    if (!found.hasMatch())
        return QString();
    return QStringLiteral("%1 (pid %2)").arg(found.captured(1), found.captured(2));
}
