// ClientLimit: [Listen] MaxClients of the instance's server.ini, how many clients the server
// serves at once (0, the default, or a missing or damaged value: no limit). A client over it is
// accepted and closed at once, with nothing sent; the operator hears of it at most once a minute,
// with the count refused since the last notice.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <cstddef>
#include <ctime>

class ClientLimit {
public:
    static constexpr std::time_t kNoticeSeconds = 60;

    explicit ClientLimit(UINT max = 0) : m_max(max) {}
    // MaxClients from server.ini.
    static ClientLimit load();

    UINT max() const { return m_max; }
    // True when a client coming now, with `clients` connected, goes over the limit.
    bool refuses(std::size_t clients) const { return m_max > 0 && clients >= m_max; }
    // One more client refused at `now`: the line to tell, or empty when the last was told less
    // than a minute ago (this one is then told with the next).
    QString refused(std::time_t now);

private:
    UINT m_max = 0;
    unsigned m_untold = 0;
    bool m_toldOnce = false;
    std::time_t m_lastTold = 0;
};
