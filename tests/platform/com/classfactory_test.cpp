// The class factory and counts of the component kit through two real libraries built with it:
// each library's object and lock counts are its own, a held factory or a server lock keeps its
// library, and the factory refuses aggregation, other classes and other interfaces.
#include "platform/com/classfactory.h"
#include "platform/com/comptr.h"
#include "platform/com/library.h"

#include <gtest/gtest.h>

namespace {

using namespace tidewire::com;

constexpr CLSID kClsid {0x5A1E0C39, 0x2B7D, 0x4F60, {0x9E, 0x11, 0x42, 0x6C, 0x80, 0x3D, 0xA7, 0x15}};

struct Server {
    explicit Server(const char* path) : library(path)
    {
        getClassObject = library.function<DllGetClassObjectFunction>("DllGetClassObject");
        canUnloadNow = library.function<DllCanUnloadNowFunction>("DllCanUnloadNow");
    }
    ComPtr<IClassFactory> factory() const
    {
        ComPtr<IClassFactory> got;
        EXPECT_EQ(getClassObject(kClsid, IID_IClassFactory, got.putVoid()), S_OK);
        return got;
    }
    SharedLibrary library;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
};

TEST(ClassFactoryTemplate, EachLibraryKeepsItsOwnCounts)
{
    const Server a(TIDEWIRE_COUNTED_SERVER_A);
    const Server b(TIDEWIRE_COUNTED_SERVER_B);
    ASSERT_TRUE(a.getClassObject && a.canUnloadNow) << a.library.error();
    ASSERT_TRUE(b.getClassObject && b.canUnloadNow) << b.library.error();
    EXPECT_EQ(a.canUnloadNow(), S_OK);
    EXPECT_EQ(b.canUnloadNow(), S_OK);

    ComPtr<IClassFactory> factoryA = a.factory();
    ASSERT_TRUE(factoryA);
    EXPECT_EQ(a.canUnloadNow(), S_FALSE) << "a held factory";
    EXPECT_EQ(b.canUnloadNow(), S_OK) << "the other library's factory counted here";

    ComPtr<IUnknown> objectB;
    {
        ComPtr<IClassFactory> factoryB = b.factory();
        ASSERT_TRUE(factoryB);
        ASSERT_EQ(factoryB->CreateInstance(nullptr, IID_IUnknown, objectB.putVoid()), S_OK);
    }
    EXPECT_EQ(b.canUnloadNow(), S_FALSE) << "a live object";
    ASSERT_EQ(factoryA->LockServer(TRUE), S_OK);
    factoryA.reset();
    EXPECT_EQ(a.canUnloadNow(), S_FALSE) << "a server lock";
    objectB.reset();
    EXPECT_EQ(b.canUnloadNow(), S_OK);
    EXPECT_EQ(a.canUnloadNow(), S_FALSE) << "the other library's release counted here";

    ASSERT_EQ(a.factory()->LockServer(FALSE), S_OK);
    EXPECT_EQ(a.canUnloadNow(), S_OK);
}

TEST(ClassFactoryTemplate, RefusesAggregationOtherClassesAndOtherInterfaces)
{
    const Server a(TIDEWIRE_COUNTED_SERVER_A);
    ASSERT_TRUE(a.getClassObject) << a.library.error();
    ComPtr<IClassFactory> factory = a.factory();
    ASSERT_TRUE(factory);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(a.getClassObject(IID_IClassFactory, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(a.getClassObject(kClsid, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(a.getClassObject(kClsid, IID_IClassFactory, nullptr), E_POINTER);
    factory.reset();
    EXPECT_EQ(a.canUnloadNow(), S_OK) << "failed creations leave nothing counted";
}

}  // namespace
