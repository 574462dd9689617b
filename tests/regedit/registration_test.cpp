// Self-registration through tidewire-regsvr, checked with tidewire-reg: exactly the class's keys
// and values, idempotent, and removed again by unregistration.
#include "platform/com/guid.h"
#include "platform/com/runtime.h"
#include "tests/regedit/harness.h"
#include "tests/support/support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tidewire;
using namespace tidewire::test;

namespace {

const std::string kClsid = "{D52E0711-7E07-11D2-BD45-006067324544}";
const std::string kLibid = "{D52E0703-7E07-11D2-BD45-006067324544}";
const std::string kIid = "{D52E0710-7E07-11D2-BD45-006067324544}";

using Values = std::vector<std::pair<std::string, std::string>>;  // name ("@" unnamed), text

// One key as tidewire-reg export writes it.
std::string section(const std::string& key, const Values& values)
{
    std::string text = "[HKEY_CLASSES_ROOT\\" + key + "]\r\n";
    for (const auto& [name, value] : values)
        text += (name == "@" ? "@" : "\"" + name + "\"") + "=\"" + value + "\"\r\n";
    return text + "\r\n";
}

std::string exported(const TempPrefix& prefix, const std::string& key)
{
    const std::string file = prefix.file("export.reg");
    const std::string full = key.empty() ? "HKCR" : "HKCR\\" + key;
    const ProgramResult r = runProgram(regProgram(), {"export", full, file, "/y"});
    EXPECT_EQ(r.exitCode, 0) << key << ": " << r.err;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramResult query(const std::string& key)
{
    return runProgram(regProgram(), {"query", "HKCR\\" + key});
}

std::string subkeysOfClassesRoot()
{
    return runProgram(regProgram(), {"query", "HKCR"}).out;
}

TEST(Registration, WritesExactlyTheClassesKeysAndValues)
{
    TempPrefix prefix;
    ASSERT_TRUE(registerComponent());
    const std::string classKey = "CLSID\\" + kClsid;
    EXPECT_EQ(exported(prefix, classKey),
              "REGEDIT4\r\n\r\n"
                  + section(classKey, {{"@", "BKRegistryEditor Class"}})
                  + section(classKey + "\\InprocServer32", {{"@", componentLibrary()}, {"ThreadingModel", "Apartment"}})
                  + section(classKey + "\\ProgID", {{"@", "BKRegEdit.BKRegistryEditor.1"}})
                  + section(classKey + "\\Programmable", {})
                  + section(classKey + "\\TypeLib", {{"@", kLibid}})
                  + section(classKey + "\\VersionIndependentProgID", {{"@", "BKRegEdit.BKRegistryEditor"}}));
    EXPECT_EQ(exported(prefix, "BKRegEdit.BKRegistryEditor.1"),
              "REGEDIT4\r\n\r\n"
                  + section("BKRegEdit.BKRegistryEditor.1", {{"@", "BKRegistryEditor Class"}})
                  + section("BKRegEdit.BKRegistryEditor.1\\CLSID", {{"@", kClsid}}));
    EXPECT_EQ(exported(prefix, "BKRegEdit.BKRegistryEditor"),
              "REGEDIT4\r\n\r\n"
                  + section("BKRegEdit.BKRegistryEditor", {{"@", "BKRegistryEditor Class"}})
                  + section("BKRegEdit.BKRegistryEditor\\CLSID", {{"@", kClsid}})
                  + section("BKRegEdit.BKRegistryEditor\\CurVer", {{"@", "BKRegEdit.BKRegistryEditor.1"}}));
    const std::string version = "TypeLib\\" + kLibid + "\\1.0";
    const std::string folder = componentLibrary().substr(0, componentLibrary().rfind('/'));
    EXPECT_EQ(exported(prefix, "TypeLib\\" + kLibid),
              "REGEDIT4\r\n\r\n" + section("TypeLib\\" + kLibid, {})
                  + section(version, {{"@", "BKRegEdit 1.0 Type Library"}})
                  + section(version + "\\0", {}) + section(version + "\\0\\linux64", {{"@", componentLibrary()}})
                  + section(version + "\\FLAGS", {{"@", "0"}}) + section(version + "\\HELPDIR", {{"@", folder}}));
    const std::string itf = "Interface\\" + kIid;
    EXPECT_EQ(exported(prefix, itf),
              "REGEDIT4\r\n\r\n" + section(itf, {{"@", "IBKRegistryEditor"}})
                  + section(itf + "\\ProxyStubClsid", {{"@", "{00020424-0000-0000-C000-000000000046}"}})
                  + section(itf + "\\ProxyStubClsid32", {{"@", "{00020424-0000-0000-C000-000000000046}"}})
                  + section(itf + "\\TypeLib", {{"@", kLibid}, {"Version", "1.0"}}));
    EXPECT_EQ(subkeysOfClassesRoot(),
              "HKEY_CLASSES_ROOT\\BKRegEdit.BKRegistryEditor\nHKEY_CLASSES_ROOT\\BKRegEdit.BKRegistryEditor.1\n"
              "HKEY_CLASSES_ROOT\\CLSID\nHKEY_CLASSES_ROOT\\Interface\nHKEY_CLASSES_ROOT\\TypeLib\n")
        << "nothing else at the top";
}

TEST(Registration, SecondRegistrationChangesNothingAndReplacesAStaleTree)
{
    TempPrefix prefix;
    ASSERT_TRUE(registerComponent());
    const std::string first = exported(prefix, "");
    ASSERT_TRUE(registerComponent());
    EXPECT_EQ(exported(prefix, ""), first);

    const std::string stale = "HKCR\\CLSID\\" + kClsid;
    ASSERT_EQ(runProgram(regProgram(), {"add", stale + "\\InprocServer32", "/ve", "/d", "/old/lib.so", "/f"}).exitCode, 0);
    ASSERT_EQ(runProgram(regProgram(), {"add", stale + "\\Leftover", "/v", "x", "/d", "y", "/f"}).exitCode, 0);
    ASSERT_TRUE(registerComponent());
    EXPECT_EQ(exported(prefix, ""), first);
}

TEST(Registration, UnregistrationRemovesTheKeysAndLeavesClsid)
{
    TempPrefix prefix;
    const std::string neighbour = "HKCR\\CLSID\\{00000000-1111-2222-3333-444444444444}";
    ASSERT_EQ(runProgram(regProgram(), {"add", neighbour, "/ve", "/d", "Another Class", "/f"}).exitCode, 0);
    ASSERT_TRUE(registerComponent());
    ASSERT_TRUE(registerComponent(true));
    for (const std::string& key : {std::string("BKRegEdit.BKRegistryEditor.1"), std::string("BKRegEdit.BKRegistryEditor"),
                                   "CLSID\\" + kClsid, "TypeLib\\" + kLibid, "Interface\\" + kIid}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(query(key).exitCode, 1);
    }
    EXPECT_EQ(query("CLSID").out, "HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}\n")
        << "CLSID itself stays, with the other classes in it";
    ASSERT_TRUE(registerComponent(true)) << "unregistering twice is no failure";

    Apartment apartment;
    HRESULT hr = S_OK;
    EXPECT_FALSE(createEditor(hr));
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
}

struct RegsvrFailure {
    const char* label;
    std::vector<std::string> args;
    const char* message;  // part of what stderr says
};

TEST(Regsvr, FailsClearlyAndWritesNothing)
{
    TempPrefix prefix;
    std::ofstream(prefix.file("plain.txt")) << "text\n";
    const RegsvrFailure cases[] = {
        {"no argument", {}, "usage: tidewire-regsvr [-u] LIBRARY"},
        {"two libraries", {"a.so", "b.so"}, "usage"},
        {"missing file", {prefix.file("missing.so")}, "No such file or directory"},
        {"not a library", {prefix.file("plain.txt")}, "cannot load"},
        {"library without entry points", {TIDEWIRE_COM_LIBRARY}, "has no entry point DllRegisterServer"},
        {"unregistering one without entry points", {"-u", TIDEWIRE_COM_LIBRARY}, "has no entry point DllUnregisterServer"},
    };
    for (const RegsvrFailure& c : cases) {
        SCOPED_TRACE(c.label);
        const ProgramResult r = runProgram(regsvrProgram(), c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(subkeysOfClassesRoot(), "HKEY_CLASSES_ROOT\n") << "an empty root";
}

}  // namespace
