// The table of contents of a compiled help file: its sitemap (.hhc), nested lists of
// <OBJECT type="text/sitemap"> entries with "Name" and "Local" parameters.
#pragma once

#include <QString>

#include <vector>

namespace tidewire::help {

struct ContentsEntry {
    QString name;
    QString local;  // the topic as written in the sitemap ("Introducing Tidewire.htm"), may be ""
    std::vector<ContentsEntry> children;
};

// The entries of a sitemap, tolerant of the loose HTML such files are written in (unclosed <LI>,
// any case, attributes in any order).
std::vector<ContentsEntry> parseSitemap(const QString& html);

}  // namespace tidewire::help
