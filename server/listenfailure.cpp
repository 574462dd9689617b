// A socket error's words, and the holder of a listening port as ss reports it.
#include "server/listenfailure.h"

#include "platform/net/socketerrors.h"

#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

namespace {

// The errno behind the codes a listener's creation meets.
int errnoOf(int code)
{
    switch (code) {
    case WSAEADDRINUSE: return EADDRINUSE;
    case WSAEADDRNOTAVAIL: return EADDRNOTAVAIL;
    case WSAEACCES: return EACCES;
    case WSAEMFILE: return EMFILE;
    case WSAENOBUFS: return ENOBUFS;
    case WSAEAFNOSUPPORT: return EAFNOSUPPORT;
    case WSAENETDOWN: return ENETDOWN;
    case WSAEINVAL: return EINVAL;
    default: return 0;
    }
}

constexpr int kAskMs = 2000;  // ss answers in milliseconds; a hung one must not hold the server

}  // namespace

QString SocketErrorText(int code)
{
    const int error = errnoOf(code);
    const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("socket error");
    return QStringLiteral("%1 (%2)").arg(reason).arg(code);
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
