// Object creation through the registry when the class is not there or its library is unusable,
// per-thread initialisation, ProgID lookup and the type library keys. Each test has a fresh prefix.
#include "platform/com/registration.h"
#include "platform/com/regtext.h"
#include "platform/com/runtime.h"
#include "tests/support/support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace tidewire::com;

namespace {

constexpr CLSID kClass {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

class Apartment {
public:
    Apartment() { EXPECT_EQ(CoInitialize(nullptr), S_OK); }
    ~Apartment() { CoUninitialize(); }
};

void registerClassAt(const std::string& libraryPath)
{
    ASSERT_EQ(writeRegistryEntries(HKEY_CLASSES_ROOT,
                                   {{"CLSID\\" + guidToString(kClass) + "\\InprocServer32", "", libraryPath}}),
              S_OK);
}

HRESULT createSample()
{
    void* object = reinterpret_cast<void*>(1);
    const HRESULT hr = CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
    EXPECT_EQ(object, nullptr) << "a failed creation leaves no object";
    return hr;
}

TEST(Runtime, InitialisationIsCountedPerThread)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    std::thread other([] {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
                  CO_E_NOTINITIALIZED) << "another thread has its own state";
    });
    other.join();
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(createSample(), CO_E_NOTINITIALIZED);
}

struct FailureCase {
    const char* label;
    std::string (*library)(const tidewire::test::TempPrefix&);  // "" registers nothing
    HRESULT result;
};

TEST(Runtime, CreationFailsWithThePlatformsResult)
{
    const FailureCase cases[] = {
        {"class not registered", [](const tidewire::test::TempPrefix&) { return std::string(); },
         REGDB_E_CLASSNOTREG},
        {"library file missing", [](const tidewire::test::TempPrefix& p) { return p.file("gone.so"); },
         HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"file is no library", [](const tidewire::test::TempPrefix& p) {
             std::ofstream(p.file("text.so")) << "not a shared object\n";
             return p.file("text.so");
         }, HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
        {"library without entry points", [](const tidewire::test::TempPrefix&) {
             return std::string(TIDEWIRE_NO_ENTRY_LIBRARY);
         }, CO_E_ERRORINDLL},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        tidewire::test::TempPrefix prefix;
        const std::string library = c.library(prefix);
        if (!library.empty())
            registerClassAt(library);
        Apartment apartment;
        EXPECT_EQ(createSample(), c.result);
        void* factory = nullptr;
        EXPECT_EQ(CoGetClassObject(kClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory), c.result);
    }
}

TEST(Runtime, OnlyTheInProcessContextIsServed)
{
    tidewire::test::TempPrefix prefix;
    registerClassAt(TIDEWIRE_NO_ENTRY_LIBRARY);
    Apartment apartment;
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_ERRORINDLL)
        << "a context that includes the in-process server goes to the library";
}

TEST(Runtime, ProgIdLeadsToTheClass)
{
    tidewire::test::TempPrefix prefix;
    ASSERT_EQ(writeRegistryEntries(HKEY_CLASSES_ROOT, {
                  {"Sample.Thing.1\\CLSID", "", guidToString(kClass)},
                  {"Sample.Thing\\CurVer", "", "Sample.Thing.1"},
                  {"Sample.Broken\\CLSID", "", "not a guid"},
              }), S_OK);
    CLSID clsid {};
    EXPECT_EQ(CLSIDFromProgID(u"Sample.Thing.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kClass);
    clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(u"sample.thing", &clsid), S_OK) << "through CurVer, names without case";
    EXPECT_EQ(clsid, kClass);
    clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromString(u"Sample.Thing.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kClass);
    EXPECT_EQ(CLSIDFromProgID(u"Sample.Broken", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"Sample.Missing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"Sample.Missing", &clsid), CO_E_CLASSSTRING);
}

std::optional<std::string> textAt(const std::string& key, const char* name = nullptr)
{
    tidewire::RegKey open;
    if (open.open(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ) != ERROR_SUCCESS)
        return std::nullopt;
    LONG error = 0;
    return readTextValue(open.get(), name, error);
}

TEST(TypeLibraryRegistration, WritesAndRemovesTheStandardKeys)
{
    tidewire::test::TempPrefix prefix;
    const TypeLibraryRegistration library {kClass, "1.0", "Sample 1.0 Type Library", "/opt/lib/libsample.so",
                                           {{IID_IDispatch, "ISample"}}};
    ASSERT_EQ(registerTypeLibrary(library), S_OK);
    const std::string version = "TypeLib\\" + guidToString(kClass) + "\\1.0";
    const std::string itf = "Interface\\" + guidToString(IID_IDispatch);
    EXPECT_EQ(textAt(version), "Sample 1.0 Type Library");
    EXPECT_EQ(textAt(version + "\\0\\linux64"), "/opt/lib/libsample.so");
    EXPECT_EQ(textAt(version + "\\FLAGS"), "0");
    EXPECT_EQ(textAt(version + "\\HELPDIR"), "/opt/lib");
    EXPECT_EQ(textAt(itf), "ISample");
    EXPECT_EQ(textAt(itf + "\\ProxyStubClsid32"), "{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(textAt(itf + "\\TypeLib"), guidToString(kClass));
    EXPECT_EQ(textAt(itf + "\\TypeLib", "Version"), "1.0");

    ASSERT_EQ(unregisterTypeLibrary(library), S_OK);
    EXPECT_EQ(textAt(version), std::nullopt);
    tidewire::RegKey gone;
    EXPECT_EQ(gone.open(HKEY_CLASSES_ROOT, ("TypeLib\\" + guidToString(kClass)).c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone.open(HKEY_CLASSES_ROOT, itf.c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone.open(HKEY_CLASSES_ROOT, "Interface"), ERROR_SUCCESS) << "the parents stay";
    EXPECT_EQ(unregisterTypeLibrary(library), S_OK) << "nothing left to remove is no failure";
}

}  // namespace
