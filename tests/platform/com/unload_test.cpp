// Every component the build makes, built by the one component recipe, leaves the process again:
// registered into a fresh prefix with tidewire-regsvr, created by CoCreateInstance, released, and
// gone after CoFreeUnusedLibraries (the loader would keep a library it marked NODELETE).
#include "components/host/sktcontract.h"
#include "components/host/vtcontract.h"
#include "platform/com/runtime.h"
#include "regedit/bkregedit.h"
#include "tests/platform/registry/program.h"
#include "tests/support/support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using namespace tidewire::test;

struct Component {
    const char* name;
    const char* library;
    CLSID clsid;
};

void PrintTo(const Component& component, std::ostream* out)
{
    *out << component.library;
}

bool loaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);  // the look-up counted a reference of its own
    return handle != nullptr;
}

class ComponentUnloading : public ::testing::TestWithParam<Component> {};

TEST_P(ComponentUnloading, GoesWithItsLastObject)
{
    TempPrefix prefix;
    const std::string path = builtLibrary(GetParam().library);
    const ProgramResult registered = runProgram(builtProgram("tidewire-regsvr"), {path});
    ASSERT_EQ(registered.exitCode, 0) << registered.err;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_FALSE(loaded(path));

    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(GetParam().clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_TRUE(loaded(path));
    CoFreeUnusedLibraries();
    EXPECT_TRUE(loaded(path)) << "its object still lives";

    EXPECT_EQ(object->Release(), 0u);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(loaded(path));
    CoUninitialize();
}

INSTANTIATE_TEST_SUITE_P(EveryComponent, ComponentUnloading,
                         ::testing::Values(Component {"Terminal", "libvt220.so", tidewire::host::CLSID_VT220Ctrl},
                                           Component {"Socket", "libsocketctrl.so", tidewire::host::CLSID_SocketCtrl},
                                           Component {"RegistryEditor", "libBKRegEdit.so", CLSID_BKRegistryEditor}),
                         [](const ::testing::TestParamInfo<Component>& info) { return info.param.name; });

}  // namespace
