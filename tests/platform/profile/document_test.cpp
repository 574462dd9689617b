// The INI document: values found the way the profile functions match them, edits that keep
// every other byte.
#include "platform/profile/document.h"

#include <gtest/gtest.h>

using tidewire::profile::Document;

namespace {

const char* kSample =
    "; settings\r\n"
    "orphan=before any section\r\n"
    "[First]\r\n"
    "  Key One  =  spaced value  \r\n"
    "quoted=\"  in quotes  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "bare line\r\n"
    "; key=commented\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "empty=\r\n"
    "\r\n"
    "[ second ]\r\n"
    "a=1\r\n"
    "[FIRST]\r\n"
    "later=never seen\r\n";

struct Lookup {
    const char* section;
    const char* key;
    const char* expected;  // null: missing
};

TEST(ProfileDocument, FindsValuesWithThePlatformsMatchingRules)
{
    Document doc(kSample);
    const Lookup cases[] = {
        {"first", "key one", "spaced value"},
        {"FIRST", "KEY ONE", "spaced value"},
        {" First ", " Key One ", "spaced value"},
        {"First", "quoted", "  in quotes  "},
        {"First", "single", "x"},
        {"First", "half", "\"open"},
        {"First", "bare line", ""},
        {"First", "dup", "first"},
        {"First", "empty", ""},
        {"First", "; key", nullptr},
        {"First", "later", nullptr},
        {"Second", "A", "1"},
        {"Second", "key one", nullptr},
        {"Third", "a", nullptr},
        {"First", "orphan", nullptr},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        std::optional<std::string> value = doc.value(c.section, c.key);
        if (c.expected)
            EXPECT_EQ(value, std::optional<std::string>(c.expected));
        else
            EXPECT_FALSE(value.has_value());
    }
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string> {"First", "second"}));
    EXPECT_EQ(doc.text(), kSample);
}

TEST(ProfileDocument, SettingAKeyChangesOnlyThatLine)
{
    Document doc(kSample);
    doc.setValue("FIRST", "key one", "new");
    std::string expected = kSample;
    expected.replace(expected.find("  spaced value  "), 16, "new");
    EXPECT_EQ(doc.text(), expected);
}

struct Edit {
    const char* name;
    const char* before;
    void (*apply)(Document&);
    const char* after;
};

TEST(ProfileDocument, EditsAddAndRemoveWithoutTouchingTheRest)
{
    const Edit cases[] = {
        {"new key goes after the section's last entry, before its blank lines",
         "[a]\nx=1\n\n[b]\ny=2\n", [](Document& d) { d.setValue("A", "z", "3"); },
         "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        {"new section at the end, even after a last line without its newline",
         "[a]\r\nx=1", [](Document& d) { d.setValue("b", "k", "v"); },
         "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
        {"into an empty text", "", [](Document& d) { d.setValue("Configuration List", "LastLine", "1"); },
         "[Configuration List]\r\nLastLine=1\r\n"},
        {"a key after a header that ends the text", "[a]",
         [](Document& d) { d.setValue("a", "k", "v"); }, "[a]\r\nk=v\r\n"},
        {"a line without '=' gets one", "[a]\nflag\n", [](Document& d) { d.setValue("a", "FLAG", "on"); },
         "[a]\nflag=on\n"},
        {"removing a key", "[a]\nx=1\ny=2\n", [](Document& d) { d.removeKey("a", "X"); }, "[a]\ny=2\n"},
        {"removing a section", "; top\n[a]\nx=1\n[b]\ny=2\n", [](Document& d) { d.removeSection("A"); },
         "; top\n[b]\ny=2\n"},
        {"removing what is missing", "[a]\nx=1\n",
         [](Document& d) { d.removeKey("a", "q"); d.removeKey("q", "x"); d.removeSection("q"); },
         "[a]\nx=1\n"},
    };
    for (const Edit& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(c.before);
        c.apply(doc);
        EXPECT_EQ(doc.text(), c.after);
    }
}

TEST(ProfileDocument, EntriesListKeysInFileOrder)
{
    Document doc("[s]\nb=2\n;c=3\na = \"1\"\n[t]\nz=0\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(doc.entries("S"), (Entries {{"b", "2"}, {"a", "1"}}));
    EXPECT_TRUE(doc.entries("missing").empty());
}

}  // namespace
