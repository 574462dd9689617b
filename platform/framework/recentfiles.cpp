// The recent-file list in the registry.
#include "platform/framework/recentfiles.h"

#include "platform/registry/registry.h"
#include "platform/registry/regkey.h"

namespace tidewire {
namespace {
const QString kSection = QStringLiteral("Recent File List");
}

RecentFileList::RecentFileList(QString registryKey, QString profile, int capacity)
    : m_registryKey(std::move(registryKey)), m_profile(std::move(profile)), m_capacity(capacity)
{
}

QString RecentFileList::keyPath() const
{
    return QStringLiteral("Software\\%1\\%2\\%3").arg(m_registryKey, m_profile, kSection);
}

bool RecentFileList::load()
{
    m_entries.clear();
    RegKey key;
    const QByteArray path = keyPath().toLatin1();
    const LONG opened = key.open(HKEY_CURRENT_USER, path.constData(), KEY_READ);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    for (int n = 1; n <= m_capacity; ++n) {
        const QByteArray name = QStringLiteral("File%1").arg(n).toLatin1();
        char text[1024];
        DWORD size = sizeof text - 1;
        DWORD type = 0;
        if (RegQueryValueExA(key.get(), name.constData(), nullptr, &type, reinterpret_cast<BYTE*>(text),
                             &size) != ERROR_SUCCESS || type != REG_SZ)
            continue;
        text[size] = '\0';
        if (const QString entry = QString::fromLatin1(text); !entry.isEmpty())
            m_entries.append(entry);
    }
    return true;
}

bool RecentFileList::save() const
{
    if (m_entries.isEmpty())
        return true;
    const QByteArray path = keyPath().toLatin1();
    RegDeleteTreeA(HKEY_CURRENT_USER, path.constData());
    RegKey key;
    if (key.create(HKEY_CURRENT_USER, path.constData()) != ERROR_SUCCESS)
        return false;
    bool written = true;
    for (int n = 0; n < m_entries.size(); ++n) {
        const QByteArray name = QStringLiteral("File%1").arg(n + 1).toLatin1();
        const QByteArray value = m_entries[n].toLatin1();
        written &= RegSetValueExA(key.get(), name.constData(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(value.constData()),
                                  static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }
    return written;
}

void RecentFileList::add(const QString& path)
{
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > m_capacity)
        m_entries.removeLast();
}

}  // namespace tidewire
