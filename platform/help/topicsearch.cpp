// Full-text search by scanning the topics' plain text.
#include "platform/help/topicsearch.h"

#include "platform/help/chmfile.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cctype>
#include <utility>

namespace tidewire::help {

QString topicTitle(const QString& html)
{
    static const QRegularExpression pattern("<title[^>]*>(.*?)</title>",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(html);
    return match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified()
                            : QString();
}

bool isTopicObject(const std::string& object)
{
    const auto endsWith = [&](const char* suffix) {
        const std::string tail(suffix);
        return object.size() >= tail.size()
               && std::equal(tail.rbegin(), tail.rend(), object.rbegin(),
                             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return endsWith(".htm") || endsWith(".html");
}

std::vector<TopicMatch> TopicSearch::find(const QString& query)
{
    const QStringList words = query.toLower().split(QRegularExpression("\\W+"), Qt::SkipEmptyParts);
    std::vector<TopicMatch> matches;
    if (words.isEmpty())
        return matches;
    readTopics();
    for (const Topic& topic : m_topics) {
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString& word) { return topic.text.contains(word); }))
            matches.push_back(topic.match);
    }
    return matches;
}

void TopicSearch::readTopics()
{
    if (std::exchange(m_read, true))
        return;
    for (const std::string& object : m_file.objects()) {
        if (!isTopicObject(object))
            continue;
        const QString html = QString::fromUtf8(m_file.read(object).value_or(std::string()));
        QString title = topicTitle(html);
        if (title.isEmpty())
            title = QString::fromStdString(object);
        const QString text = title + '\n' + QTextDocumentFragment::fromHtml(html).toPlainText();
        m_topics.push_back({{object, title}, text.toLower()});
    }
    std::sort(m_topics.begin(), m_topics.end(), [](const Topic& a, const Topic& b) {
        return QString::localeAwareCompare(a.match.title, b.match.title) < 0;
    });
}

}  // namespace tidewire::help
