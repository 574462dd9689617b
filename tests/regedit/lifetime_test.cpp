// The component library's life in the process: DllCanUnloadNow follows live objects and server
// locks, the runtime unloads the library after the last release, and an unusable hive makes the
// object's creation fail with a result instead of ending the process.
#include "platform/com/library.h"
#include "platform/com/runtime.h"
#include "tests/regedit/harness.h"
#include "tests/support/support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tidewire;
using namespace tidewire::com;
using namespace tidewire::test;

namespace {

bool componentLoaded()
{
    return SharedLibrary::isLoaded(componentLibrary());
}

// Asks the loaded component itself, without keeping a reference to the library.
HRESULT canUnloadNow()
{
    const SharedLibrary library(componentLibrary());
    const auto function = library.function<DllCanUnloadNowFunction>("DllCanUnloadNow");
    return function ? function() : E_UNEXPECTED;
}

ComPtr<IClassFactory> classFactory()
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(CoGetClassObject(CLSID_BKRegistryEditor, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.putVoid()), S_OK);
    return factory;
}

TEST(ComponentLifetime, UnloadsAfterTheLastObjectIsReleased)
{
    TempPrefix prefix;
    ASSERT_TRUE(registerComponent());
    Apartment apartment;
    ASSERT_FALSE(componentLoaded());
    HRESULT hr = E_FAIL;
    ComPtr<IBKRegistryEditor> first = createEditor(hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<IBKRegistryEditor> second = createEditor(hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(componentLoaded());
    EXPECT_EQ(canUnloadNow(), S_FALSE);

    first.reset();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(componentLoaded()) << "one object still lives";
    EXPECT_EQ(canUnloadNow(), S_FALSE);

    second.reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(componentLoaded());

    ComPtr<IBKRegistryEditor> again = createEditor(hr);
    EXPECT_EQ(hr, S_OK) << "a later creation loads it anew";
}

TEST(ComponentLifetime, ServerLocksAndHeldFactoriesKeepItLoaded)
{
    TempPrefix prefix;
    ASSERT_TRUE(registerComponent());
    Apartment apartment;
    {
        ComPtr<IClassFactory> factory = classFactory();
        ASSERT_TRUE(factory);
        CoFreeUnusedLibraries();
        EXPECT_TRUE(componentLoaded()) << "a held class factory";
        ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    }
    CoFreeUnusedLibraries();
    EXPECT_TRUE(componentLoaded()) << "a server lock";
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    {
        ComPtr<IClassFactory> factory = classFactory();
        ASSERT_EQ(factory->LockServer(FALSE), S_OK);
        EXPECT_EQ(canUnloadNow(), S_FALSE) << "the factory itself is alive";
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(componentLoaded());
}

TEST(ComponentLifetime, FactoryRefusesAggregationAndOtherClasses)
{
    TempPrefix prefix;
    ASSERT_TRUE(registerComponent());
    Apartment apartment;
    ComPtr<IClassFactory> factory = classFactory();
    ASSERT_TRUE(factory);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);

    const SharedLibrary library(componentLibrary());
    const auto getClassObject = library.function<DllGetClassObjectFunction>("DllGetClassObject");
    ASSERT_TRUE(getClassObject);
    EXPECT_EQ(getClassObject(IID_IBKRegistryEditor, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getClassObject(CLSID_BKRegistryEditor, IID_IDispatch, &object), E_NOINTERFACE);
}

TEST(ComponentLifetime, UnusableHiveFailsTheCreationAndTheProcessCarriesOn)
{
    TempPrefix prefix;
    ASSERT_TRUE(registerComponent());
    Apartment apartment;
    ComPtr<IClassFactory> factory = classFactory();
    ASSERT_TRUE(factory);
    // The maker's key can now be neither opened nor created.
    for (const char* file : {"registry.db", "registry.db-wal", "registry.db-shm"})
        std::filesystem::remove(prefix.file(file));
    std::ofstream(prefix.file("registry.db")) << "this is not a database, and it is longer than a header would be\n";
    void* object = reinterpret_cast<void*>(1);
    const HRESULT hr = factory->CreateInstance(nullptr, IID_IBKRegistryEditor, &object);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_EQ(object, nullptr);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), S_OK) << "no object was left behind";
}

}  // namespace
