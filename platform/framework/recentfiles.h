// The framework's per-user settings: the recent-file list, kept in the registry under
// HKEY_CURRENT_USER\Software\<registry key>\<program title>\Recent File List as File1..FileN.
#pragma once

#include <QString>
#include <QStringList>

namespace tidewire {

class RecentFileList {
public:
    // `registryKey` is the company key ("Local AppWizard-Generated Applications"), `profile`
    // the program title; `capacity` is the number of entries kept.
    RecentFileList(QString registryKey, QString profile, int capacity);

    // Reads the stored entries; a missing key is an empty list. False when the hive can't be read.
    bool load();
    // Rewrites the stored list (nothing is written, and no key made, while the list is empty).
    // False when the hive can't be written.
    bool save() const;

    // Puts `path` first, dropping an older entry for the same file and the oldest beyond capacity.
    void add(const QString& path);
    const QStringList& entries() const { return m_entries; }

private:
    QString keyPath() const;

    QString m_registryKey;
    QString m_profile;
    int m_capacity;
    QStringList m_entries;
};

}  // namespace tidewire
