// Full-text search over every topic of a compiled help file: a topic matches when each word of
// the query occurs in its text (any case). The topics' text is read once, on the first search.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace tidewire::help {

class ChmFile;

struct TopicMatch {
    std::string object;  // "/Troubleshooting.htm"
    QString title;       // the topic's <title>, or its object path when it has none
};

class TopicSearch {
public:
    explicit TopicSearch(const ChmFile& file) : m_file(file) {}

    // Matching topics in title order; none for a query without words.
    std::vector<TopicMatch> find(const QString& query);

private:
    struct Topic {
        TopicMatch match;
        QString text;  // lower-case plain text, title included
    };
    void readTopics();

    const ChmFile& m_file;
    bool m_read = false;
    std::vector<Topic> m_topics;
};

// The text of a topic's <title>, "" when it has none.
QString topicTitle(const QString& html);
// True for the objects that are topics (.htm, .html).
bool isTopicObject(const std::string& object);

}  // namespace tidewire::help
