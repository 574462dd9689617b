// The client limit: the key and the notices.
#include "server/typing/clientlimit.h"

#include "platform/profile/profile.h"
#include "server/serversettings.h"

#include <climits>

ClientLimit ClientLimit::load()
{
    const UINT max = GetPrivateProfileIntA("Listen", "MaxClients", 0, ServerIniPath().c_str());
    return ClientLimit(max > INT_MAX ? 0 : max);  // a negative value is no limit, as 0 is
}

QString ClientLimit::refused(std::time_t now)
{
    ++m_untold;
    if (m_toldOnce && now - m_lastTold < kNoticeSeconds && now >= m_lastTold)
        return {};
    const QString text = m_untold == 1
        ? QStringLiteral("Refused a client: at most %1 at once (MaxClients)").arg(m_max)
        : QStringLiteral("Refused %1 clients since the last notice: at most %2 at once (MaxClients)")
              .arg(m_untold)
              .arg(m_max);
    m_toldOnce = true;
    m_lastTold = now;
    m_untold = 0;
    return text;
}
