// Sitemap parsing: a walk over the tags, a stack of open lists.
#include "platform/help/sitemap.h"

#include <QRegularExpression>

#include <algorithm>

namespace tidewire::help {
namespace {

QString unescaped(QString text)
{
    return text.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
}

QString attribute(const QString& tag, const QString& name)
{
    const QRegularExpression pattern(
        "\\b" + name + "\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))",
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return {};
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return unescaped(match.captured(group));
    }
    return {};
}

}  // namespace

std::vector<ContentsEntry> parseSitemap(const QString& html)
{
    std::vector<ContentsEntry> top;
    // The list entries go into: the top level, or the children of the entry before an inner <UL>.
    std::vector<std::vector<ContentsEntry>*> lists {&top};
    int depth = 0;  // <UL> levels open; the outermost <UL> is the top level itself
    bool inEntry = false;
    ContentsEntry entry;

    static const QRegularExpression tagPattern("<\\s*(/?)\\s*([a-zA-Z]+)([^>]*)>");
    for (auto it = tagPattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch tag = it.next();
        const bool closing = !tag.captured(1).isEmpty();
        const QString name = tag.captured(2).toLower();
        const QString attributes = tag.captured(3);
        if (name == "ul" && !closing) {
            if (++depth > 1 && depth <= kMaxContentsDepth) {
                std::vector<ContentsEntry>* parent = lists.back();
                lists.push_back(parent->empty() ? parent : &parent->back().children);
            }
        } else if (name == "ul" && closing) {
            if (depth > 1 && depth <= kMaxContentsDepth)
                lists.pop_back();
            depth = std::max(0, depth - 1);
        } else if (name == "object" && !closing) {
            inEntry = attribute(attributes, "type").compare("text/sitemap", Qt::CaseInsensitive) == 0
                      && depth > 0;
            entry = {};
        } else if (name == "param" && inEntry) {
            const QString param = attribute(attributes, "name");
            if (param.compare("Name", Qt::CaseInsensitive) == 0)
                entry.name = attribute(attributes, "value");
            else if (param.compare("Local", Qt::CaseInsensitive) == 0)
                entry.local = attribute(attributes, "value");
        } else if (name == "object" && closing && inEntry) {
            lists.back()->push_back(std::move(entry));
            inEntry = false;
        }
    }
    return top;
}

}  // namespace tidewire::help
