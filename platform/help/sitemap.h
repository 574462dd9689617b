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

// The deepest the contents tree goes: entries of lists nested deeper join the list at this depth.
// Walking the tree (filling, expanding, freeing it) recurses once per level, and a damaged file
// can nest its lists tens of thousands deep.
inline constexpr int kMaxContentsDepth = 32;

// The entries of a sitemap, tolerant of the loose HTML such files are written in (unclosed <LI>,
// any case, attributes in any order), at most kMaxContentsDepth levels deep.
std::vector<ContentsEntry> parseSitemap(const QString& html);

}  // namespace tidewire::help
