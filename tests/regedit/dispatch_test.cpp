// The component's IDispatch: the four methods by name and by DISPID, [out] parameters through
// references, and the same registry effects as calls through the function table.
#include "platform/registry/registry.h"
#include "tests/regedit/harness.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

using namespace tidewire::com;
using namespace tidewire::test;

namespace {

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registerComponent());
        HRESULT hr = E_FAIL;
        ComPtr<IBKRegistryEditor> editor = createEditor(hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(editor.queryInterface(IID_IDispatch, m_dispatch), S_OK);
    }

    // Arguments first to last; stored last to first as Invoke wants them.
    HRESULT invoke(DISPID id, std::vector<VARIANT> args, EXCEPINFO* exception = nullptr)
    {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, exception, nullptr);
    }

    TempPrefix m_prefix;
    Apartment m_apartment;
    ComPtr<IDispatch> m_dispatch;
};

TEST_F(DispatchTest, NamesGiveTheDispids)
{
    const std::pair<const char16_t*, DISPID> names[] = {
        {u"DeleteFromRegistry", 1}, {u"GetRegistryValue", 2}, {u"AddDwordToRegistry", 3},
        {u"addstringtoregistry", 4},
    };
    for (const auto& [name, dispid] : names) {
        LPOLESTR list[] = {const_cast<LPOLESTR>(name)};
        DISPID got = 0;
        EXPECT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, list, 1, 0, &got), S_OK);
        EXPECT_EQ(got, dispid);
    }
    UINT count = 9;
    EXPECT_EQ(m_dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(DispatchTest, WritesReadsAndDeletesByDispid)
{
    Variant path = Variant::bstr("BKVT100Client"), name = Variant::bstr("KeyGuard");
    Variant number = Variant::bstr("300");  // converted to the 32-bit parameter
    ASSERT_EQ(invoke(3, {path, name, number}), S_OK);

    LONG type = 0, size = 0;
    BSTR text = nullptr;
    VARIANT typeRef, sizeRef, textRef;
    VariantInit(&typeRef);
    VariantInit(&sizeRef);
    VariantInit(&textRef);
    typeRef.vt = sizeRef.vt = VT_BYREF | VT_I4;
    typeRef.plVal = &type;
    sizeRef.plVal = &size;
    textRef.vt = VT_BYREF | VT_BSTR;
    textRef.pbstrVal = &text;
    ASSERT_EQ(invoke(2, {path, name, typeRef, sizeRef, textRef}), S_OK);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4);
    BStr held = BStr::adopt(text);
    EXPECT_EQ(held.ansi(), "300");

    Variant address = Variant::bstr("IP Address"), value = Variant::bstr("10.0.0.1");
    ASSERT_EQ(invoke(4, {path, address, value}), S_OK);
    text = nullptr;
    ASSERT_EQ(invoke(2, {path, address, typeRef, sizeRef, textRef}), S_OK);
    held.reset(text);
    EXPECT_EQ(held.ansi(), "10.0.0.1");

    Variant maker = Variant::bstr("");
    ASSERT_EQ(invoke(1, {maker, path}), S_OK);
    EXCEPINFO exception {};
    EXPECT_EQ(invoke(2, {path, address, typeRef, sizeRef, textRef}, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_FAIL) << "the method's own failure";
    EXPECT_EQ(invoke(2, {path, address, typeRef, sizeRef, textRef}), E_FAIL);
}

TEST_F(DispatchTest, RefusesWrongArguments)
{
    Variant path = Variant::bstr("K"), name = Variant::bstr("v");
    EXPECT_EQ(invoke(4, {path, name}), DISP_E_BADPARAMCOUNT);
    Variant notAnOutPlace = Variant::i4(0);
    EXPECT_EQ(invoke(2, {path, name, notAnOutPlace, notAnOutPlace, notAnOutPlace}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(invoke(5, {}), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
