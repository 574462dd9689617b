// The viewer's parts on their own: help locations, links, sitemaps, and files that are not
// compiled help.
#include "platform/help/chmfile.h"
#include "platform/help/sitemap.h"
#include "platform/help/topicurl.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tidewire::help {
namespace {

TEST(HelpLocation, SplitsFileAndTopic)
{
    const struct {
        const char* location;
        const char* file;
        const char* topic;
    } cases[] = {
        {"/opt/tw/bin/Tidewire Help.chm::/Introducing Tidewire.htm", "/opt/tw/bin/Tidewire Help.chm",
         "/Introducing Tidewire.htm"},
        {"/a/Help.chm", "/a/Help.chm", ""},
        {"/a/Help.chm::Topic.htm", "/a/Help.chm", "/Topic.htm"},
        {"/a/Help.chm::/Topic.htm#part", "/a/Help.chm", "/Topic.htm#part"},
        {"/a/Help.chm::", "/a/Help.chm", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const HelpLocation where = parseHelpLocation(c.location);
        EXPECT_EQ(where.file, c.file) << c.location;
        EXPECT_EQ(where.topic, c.topic) << c.location;
    }
}

TEST(TopicLinks, ResolveLikePathsInsideTheFile)
{
    const struct {
        const char* from;
        const char* link;
        const char* object;
    } cases[] = {
        {"/Introducing Tidewire.htm", "Client.htm", "/Client.htm"},
        {"/Introducing Tidewire.htm", "Server%20Window.htm", "/Server Window.htm"},
        {"/Introducing Tidewire.htm", "Troubleshooting.htm#dropped", "/Troubleshooting.htm"},
        {"/Introducing Tidewire.htm", "images/overview.png", "/images/overview.png"},
        {"/sub/Topic.htm", "../Other.htm", "/Other.htm"},
        {"/sub/Topic.htm", "/Top.htm", "/Top.htm"},
        {"/Topic.htm", "#part", ""},
        {"/Topic.htm", "https://example.org/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkedObject(c.from, QString::fromUtf8(c.link)), c.object) << c.link;
    EXPECT_EQ(objectPath(topicUrl("/Serial Comm Setup.htm#x")), "/Serial Comm Setup.htm");
    EXPECT_EQ(topicUrl("/Serial Comm Setup.htm#x").fragment(), "x");
}

TEST(Sitemap, NestedEntriesInLooseHtml)
{
    const QString html = R"(<HTML><BODY><UL>
<LI> <OBJECT type="text/sitemap"><param name="Name" value="One"><param name="Local" value="one.htm"></OBJECT>
<UL>
  <li><object TYPE='text/sitemap'><PARAM NAME=Local VALUE=two.htm><param name="Name" value="Two &amp; more"></object>
  <UL><li><object type="text/sitemap"><param name="Name" value="Deep"></object></UL>
</UL>
<LI><OBJECT type="text/site properties"><param name="Name" value="Not an entry"></OBJECT>
<LI><OBJECT type="text/sitemap"><param name="Name" value="Three"><param name="Local" value="three.htm"></OBJECT>
</UL></BODY></HTML>)";
    const std::vector<ContentsEntry> top = parseSitemap(html);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, "One");
    EXPECT_EQ(top[0].local, "one.htm");
    ASSERT_EQ(top[0].children.size(), 1u);
    EXPECT_EQ(top[0].children[0].name, "Two & more");
    EXPECT_EQ(top[0].children[0].local, "two.htm");
    ASSERT_EQ(top[0].children[0].children.size(), 1u);
    EXPECT_EQ(top[0].children[0].children[0].name, "Deep");
    EXPECT_TRUE(top[0].children[0].children[0].local.isEmpty());
    EXPECT_EQ(top[1].name, "Three");
    EXPECT_TRUE(top[1].children.empty());
}

TEST(Sitemap, NothingUsableGivesNoEntries)
{
    for (const char* html : {"", "<html><body>no list</body></html>", "</ul></ul><ul>", "<<<>>>"})
        EXPECT_TRUE(parseSitemap(html).empty()) << html;
}

// Files that are not compiled help: a clear status and message, never a crash.
TEST(ChmFileErrors, UnreadableAndForeignFiles)
{
    test::TempPrefix folder;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
        return folder.file(name);
    };
    std::string compiled;
    {
        std::ifstream in(test::builtProgram("Tidewire Help.chm"), std::ios::binary);
        compiled.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(compiled.size(), 4096u);

    const struct {
        std::string path;
        ChmFile::Status status;
    } cases[] = {
        {folder.file("missing.chm"), ChmFile::Status::Unreadable},
        {write("empty.chm", ""), ChmFile::Status::NotCompiledHelp},
        {write("text.chm", "This is not a compiled help file at all.\n"), ChmFile::Status::NotCompiledHelp},
        {write("header.chm", compiled.substr(0, 64)), ChmFile::Status::NotCompiledHelp},
        {folder.path(), ChmFile::Status::NotCompiledHelp},
    };
    for (const auto& c : cases) {
        const ChmFile file(c.path);
        EXPECT_EQ(file.status(), c.status) << c.path;
        EXPECT_FALSE(file.error().empty()) << c.path;
        EXPECT_FALSE(file.contains("/Introducing Tidewire.htm"));
        EXPECT_FALSE(file.read("/Introducing Tidewire.htm"));
        EXPECT_TRUE(file.objects().empty());
    }
    EXPECT_EQ(ChmFile(folder.file("missing.chm")).error(), "No such file or directory");

    // Cut short: libchm may still open it, but no read may run past what is there.
    const ChmFile truncated(write("truncated.chm", compiled.substr(0, compiled.size() / 2)));
    EXPECT_NE(truncated.status(), ChmFile::Status::Unreadable);
    for (const std::string& object : truncated.objects())
        (void)truncated.read(object);
    (void)truncated.read("/Introducing Tidewire.htm");
}

}  // namespace
}  // namespace tidewire::help
