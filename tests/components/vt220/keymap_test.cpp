// Key-definition files: good lines kept, bad lines skipped, written back as "%x=%s".
#include "components/vt220/keymap.h"

#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using tidewire::vt220::KeyMap;

TEST(KeyDefinitionFile, BadLinesAreSkippedAndGoodOnesKept)
{
    const std::string text =
        "; comment\r\n"
        "/ another comment\n"
        "70=\x1b[17~\n"
        "41=hello world\n"
        "FF=last code\n"
        "100=too big\n"
        "zz=not hex\n"
        "no equals sign\n"
        "=no code\n"
        "42=" + std::string(81, 'x') + "\n"
        "43=" + std::string(80, 'y') + "\n"
        "\n"
        "7b=";
    int skipped = -1;
    KeyMap map = KeyMap::parse(text, &skipped);
    EXPECT_EQ(skipped, 5);
    EXPECT_EQ(map.definition(0x70), std::optional<std::string>("\x1b[17~"));
    EXPECT_EQ(map.definition(0x41), std::optional<std::string>("hello world"));
    EXPECT_EQ(map.definition(0xff), std::optional<std::string>("last code"));
    EXPECT_EQ(map.definition(0x43), std::optional<std::string>(std::string(80, 'y')));
    EXPECT_EQ(map.definition(0x7b), std::optional<std::string>(""));
    EXPECT_FALSE(map.definition(0x42).has_value());
    EXPECT_FALSE(map.definition(0x100).has_value());
    EXPECT_EQ(map.text(), "41=hello world\n43=" + std::string(80, 'y') + "\n70=\x1b[17~\n7b=\nff=last code\n");
}

TEST(KeyDefinitionFile, SavedFileLoadsBackTheSame)
{
    tidewire::test::TempPrefix prefix;
    KeyMap map;
    ASSERT_TRUE(map.define(0x1b, "\x1b"));
    ASSERT_TRUE(map.define(0x70, "PF1 text"));
    EXPECT_FALSE(map.define(0x100, "x"));
    const std::string path = prefix.file("keys.def");
    ASSERT_TRUE(map.save(path));
    int skipped = -1;
    KeyMap loaded = KeyMap::load(path, &skipped);
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(loaded.text(), map.text());
    EXPECT_TRUE(KeyMap::load(prefix.file("missing.def")).empty());
}

TEST(KeyDefinitionFile, AFifoOrAFolderNamedAsTheFileGivesAnEmptyMapAtOnce)
{
    tidewire::test::TempPrefix prefix;
    KeyMap fromFifo;
    int skipped = -1;
    EXPECT_TRUE(tidewire::test::returnsDespiteAFifoAt(prefix.file("keys.fifo"), [&] {
        fromFifo = KeyMap::load(prefix.file("keys.fifo"), &skipped);
    }));
    EXPECT_TRUE(fromFifo.empty());
    EXPECT_EQ(skipped, 0);
    EXPECT_TRUE(KeyMap::load(prefix.path()).empty());
    EXPECT_TRUE(KeyMap::load("/dev/zero").empty());
}

}  // namespace
