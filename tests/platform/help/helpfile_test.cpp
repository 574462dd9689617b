// "Tidewire Help.chm" as the build compiled it, read through libchm: its facts, its table of
// contents, and every link and image of every topic.
#include "platform/help/chmfile.h"
#include "platform/help/sitemap.h"
#include "platform/help/topicsearch.h"
#include "platform/help/topicurl.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace tidewire::help {
namespace {

std::string helpFile()
{
    return test::builtProgram("Tidewire Help.chm");
}

class BuiltHelpFile : public ::testing::Test {
protected:
    ChmFile file {helpFile()};

    QString text(const std::string& object) const
    {
        return QString::fromUtf8(file.read(object).value_or(std::string()));
    }

    std::vector<std::string> topics() const
    {
        std::vector<std::string> found;
        for (const std::string& object : file.objects())
            if (isTopicObject(object))
                found.push_back(object);
        return found;
    }
};

void collectLocals(const std::vector<ContentsEntry>& entries, std::vector<QString>& locals)
{
    for (const ContentsEntry& entry : entries) {
        locals.push_back(entry.local);
        collectLocals(entry.children, locals);
    }
}

TEST_F(BuiltHelpFile, OpensAtTheProgramsTopicWithItsTitle)
{
    ASSERT_EQ(file.status(), ChmFile::Status::Open) << helpFile() << ": " << file.error();
    EXPECT_EQ(file.title(), "Tidewire Help");
    EXPECT_EQ(file.defaultTopic(), "/Introducing Tidewire.htm");
    EXPECT_TRUE(file.contains("/Introducing Tidewire.htm"));
    EXPECT_EQ(topicTitle(text("/Introducing Tidewire.htm")), "Introducing Tidewire");
}

TEST_F(BuiltHelpFile, EveryTopicOfTheContentsExists)
{
    const std::optional<std::string> sitemap = file.read(file.contentsFile());
    ASSERT_TRUE(sitemap) << "contents file " << file.contentsFile();
    std::vector<QString> locals;
    collectLocals(parseSitemap(QString::fromUtf8(*sitemap)), locals);
    ASSERT_GE(locals.size(), 10u);
    for (const QString& local : locals) {
        ASSERT_FALSE(local.isEmpty());
        EXPECT_TRUE(file.contains(linkedObject("/", local))) << local.toStdString();
    }
}

TEST_F(BuiltHelpFile, EveryTopicIsInTheContentsAndHasATitle)
{
    std::vector<QString> locals;
    collectLocals(parseSitemap(text(file.contentsFile())), locals);
    std::set<std::string> listed;
    for (const QString& local : locals)
        listed.insert(linkedObject("/", local));
    for (const std::string& topic : topics()) {
        EXPECT_TRUE(listed.count(topic)) << topic << " is not in the contents";
        EXPECT_FALSE(topicTitle(text(topic)).isEmpty()) << topic;
    }
}

// Every href and src of every topic names an object of the file, and an anchor names a
// <a name> or id of its topic.
TEST_F(BuiltHelpFile, EveryInternalLinkResolves)
{
    static const QRegularExpression linkPattern("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\"",
                                                QRegularExpression::CaseInsensitiveOption);
    int links = 0;
    for (const std::string& topic : topics()) {
        const QString html = text(topic);
        for (auto it = linkPattern.globalMatch(html); it.hasNext();) {
            const QString link = it.next().captured(1);
            const QUrl target = topicUrl(topic).resolved(QUrl(link));
            ASSERT_TRUE(isTopicUrl(target)) << topic << " links out of the file: " << link.toStdString();
            const std::string object = objectPath(target);
            ASSERT_TRUE(file.contains(object)) << topic << ": " << link.toStdString();
            if (target.hasFragment()) {
                const QString anchor = QRegularExpression::escape(target.fragment());
                EXPECT_TRUE(text(object).contains(QRegularExpression(
                    "(name|id)\\s*=\\s*\"" + anchor + "\"", QRegularExpression::CaseInsensitiveOption)))
                    << topic << ": " << link.toStdString();
            }
            ++links;
        }
    }
    EXPECT_GT(links, 30);
}

TEST_F(BuiltHelpFile, ImagesArePictures)
{
    int images = 0;
    for (const std::string& object : file.objects()) {
        if (object.rfind("/images/", 0) != 0)
            continue;
        const std::string bytes = file.read(object).value_or(std::string());
        QImage image;
        EXPECT_TRUE(image.loadFromData(QByteArray::fromStdString(bytes))) << object;
        EXPECT_GT(image.width(), 100) << object;
        ++images;
    }
    EXPECT_GE(images, 3);
}

TEST_F(BuiltHelpFile, SearchFindsTopicsHavingEveryWord)
{
    TopicSearch search(file);
    const struct {
        const char* query;
        const char* expected;  // a topic among the matches, or null for none at all
    } cases[] = {
        {"KeyGuard", "/Client.htm"},
        {"dialout GROUP", "/Connecting a Device.htm"},
        {"firewall 5023", "/Troubleshooting.htm"},
        {"256000", "/Serial Comm Setup.htm"},
        {"Unable to save terminal colors", "/Error Messages.htm"},
        {"Save History tidewire-log encoding", "/Console History.htm"},
        {"KeyGuard zebracrossing", nullptr},
        {"  ", nullptr},
    };
    for (const auto& c : cases) {
        const std::vector<TopicMatch> matches = search.find(c.query);
        if (!c.expected) {
            EXPECT_TRUE(matches.empty()) << c.query;
            continue;
        }
        const bool found = std::any_of(matches.begin(), matches.end(),
                                       [&](const TopicMatch& m) { return m.object == c.expected; });
        EXPECT_TRUE(found) << c.query;
        for (const TopicMatch& match : matches)
            EXPECT_FALSE(match.title.isEmpty());
    }
}

}  // namespace
}  // namespace tidewire::help

namespace tidewire::help {
namespace {

// Return sends LF and the keys 8-bit controls by default: the help says so where the keys are
// described and where a user who finds Return doing nothing looks, with the lines to change.
TEST_F(BuiltHelpFile, SaysHowReturnAndTheKeysAreSetForShellsAndNetworkGear)
{
    const QString settings = text("/Terminal Settings.htm");
    for (const char* words : {"eolchar=LF", "terminal=VT200-8", "eolchar=CR\nterminal=VT200-7",
                              "[BKVT100Config]", "[BKVT100ConfigClient]"})
        EXPECT_TRUE(settings.contains(words)) << words;
    EXPECT_TRUE(text("/Troubleshooting.htm").contains("Terminal%20Settings.htm#keys"));
}

}  // namespace
}  // namespace tidewire::help
