// The viewer's parts on their own: help locations, links, sitemaps, and files that are not
// compiled help.
#include "platform/help/chmfile.h"
#include "platform/help/sitemap.h"
#include "platform/help/topicurl.h"
#include "tests/platform/help/damagedhelp.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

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

// Recorded lengths no file of this size can back are refused before any memory is taken for them
// (a 4 GiB or 1 TiB string); the rest of the file reads as before.
TEST(ChmFileErrors, LengthsTheFileCannotHoldAreNotRead)
{
    test::TempPrefix folder;
    const std::string built = test::builtHelpBytes();
    const struct {
        const char* object;
        std::uint64_t length;
    } cases[] = {
        {"/Introducing Tidewire.htm", 0xFFFFFFFFu},
        {"/Introducing Tidewire.htm", std::uint64_t {1} << 40},
        {"/#SYSTEM", 0xFFFFFFFFu},
        {"/Tidewire Help.hhc", std::uint64_t {1} << 62},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file("damaged.chm");
        std::ofstream(path, std::ios::binary) << test::withObjectLength(built, c.object, c.length);
        const ChmFile file(path);
        ASSERT_EQ(file.status(), ChmFile::Status::Open) << c.object;
        EXPECT_TRUE(file.contains(c.object)) << c.object;
        EXPECT_FALSE(file.read(c.object)) << c.object << " " << c.length;
        EXPECT_TRUE(file.read("/Client.htm")) << c.object;
    }
    // #SYSTEM unread: no title, no default topic.
    std::ofstream(folder.file("system.chm"), std::ios::binary) << test::withObjectLength(built, "/#SYSTEM", 0xFFFFFFFFu);
    EXPECT_EQ(ChmFile(folder.file("system.chm")).title(), "");
}

// A FIFO in the help file's place is no help file, and is not waited on for a writer.
TEST(ChmFileErrors, AFifoIsNotAHelpFileAndIsNotWaitedFor)
{
    test::TempPrefix folder;
    const std::string fifo = folder.file("Tidewire Help.chm");
    ChmFile::Status status = ChmFile::Status::Open;
    std::string error;
    EXPECT_TRUE(test::returnsDespiteAFifoAt(fifo, [&] {
        const ChmFile file(fifo);
        status = file.status();
        error = file.error();
    }));
    EXPECT_EQ(status, ChmFile::Status::NotCompiledHelp);
    EXPECT_EQ(error, "not a regular file");
}

// Lists nested deeper than the contents tree goes add their entries at its deepest level: each
// one stays in the tree, and walking the tree recurses no deeper than that.
TEST(Sitemap, NestingBeyondTheLimitJoinsTheDeepestLevel)
{
    constexpr int kDepth = 1000;
    QString html;
    for (int i = 0; i < kDepth; ++i)
        html += QString("<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\"></OBJECT>").arg(i);
    html += QString("</UL>").repeated(kDepth) + "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"after\"></OBJECT></UL>";
    const std::vector<ContentsEntry> top = parseSitemap(html);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[1].name, "after");  // the levels close again as they opened
    int depth = 0;
    int entries = 0;
    std::function<void(const std::vector<ContentsEntry>&, int)> walk = [&](const std::vector<ContentsEntry>& level, int at) {
        if (!level.empty())
            depth = std::max(depth, at);
        for (const ContentsEntry& entry : level) {
            ++entries;
            walk(entry.children, at + 1);
        }
    };
    walk(top, 1);
    EXPECT_EQ(depth, kMaxContentsDepth);
    EXPECT_EQ(entries, kDepth + 1);
    EXPECT_EQ(top[0].children[0].children[0].name, "2");
}

}  // namespace
}  // namespace tidewire::help
