// IDispatch served from a member table, on a small object with a method, a property, [out]
// parameters and a failing member.
#include "platform/com/comptr.h"
#include "platform/com/dispatch_table.h"

#include <gtest/gtest.h>
#include <string>

using namespace tidewire::com;

namespace {

class Sample final : public DispatchFromTable<IDispatch, Sample> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }  // lives on the test's stack

    static const DispatchTable& dispatchTable()
    {
        static const DispatchTable table {
            {"Add", 1, DISPATCH_METHOD, VT_I4, {{"a", VT_I4}, {"b", VT_I4}},
             [](void*, DispatchCall& call) {
                 call.result().vt = VT_I4;
                 call.result().lVal = call.i4Arg(0) + call.i4Arg(1);
                 return S_OK;
             }},
            {"Caption", 2, DISPATCH_PROPERTYGET, VT_BSTR, {},
             [](void* self, DispatchCall& call) {
                 call.result().vt = VT_BSTR;
                 call.result().bstrVal = bstrFromAnsi(static_cast<Sample*>(self)->m_caption);
                 return S_OK;
             }},
            {"Caption", 2, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"value", VT_BSTR}},
             [](void* self, DispatchCall& call) {
                 static_cast<Sample*>(self)->m_caption = ansiFromBstr(call.bstrArg(0));
                 return S_OK;
             }},
            {"Measure", 3, DISPATCH_METHOD, VT_EMPTY,
             {{"text", VT_BSTR}, {"length", VT_BYREF | VT_I4}, {"first", VT_BYREF | VT_BSTR}},
             [](void*, DispatchCall& call) {
                 const std::string text = ansiFromBstr(call.bstrArg(0));
                 *call.i4Out(1) = static_cast<LONG>(text.size());
                 *call.bstrOut(2) = bstrFromAnsi(text.substr(0, 1));
                 return S_OK;
             }},
            {"Fail", 4, DISPATCH_METHOD, VT_EMPTY, {},
             [](void*, DispatchCall&) { return E_FAIL; }},
        };
        return table;
    }

    std::string m_caption = "initial";

private:
    ULONG m_references = 1;
};

// Arguments are given first to last here and stored last to first, as callers do.
HRESULT call(IDispatch& object, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result,
             EXCEPINFO* exception = nullptr, UINT* argumentError = nullptr, bool namedPut = false)
{
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params {reversed.data(), namedPut ? &put : nullptr, static_cast<UINT>(reversed.size()), namedPut ? 1u : 0u};
    return object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, argumentError);
}

VARIANT i4(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

TEST(DispatchTable, NamesMatchWithoutRegardToCase)
{
    Sample sample;
    for (const char16_t* name : {u"Add", u"add", u"ADD"}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        ASSERT_EQ(sample.GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, 1);
    }
    LPOLESTR withParams[] = {const_cast<LPOLESTR>(u"measure"), const_cast<LPOLESTR>(u"FIRST"),
                             const_cast<LPOLESTR>(u"nope")};
    DISPID ids[3] = {};
    EXPECT_EQ(sample.GetIDsOfNames(IID_NULL, withParams, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Adder")};
    EXPECT_EQ(sample.GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(sample.GetIDsOfNames(IID_IDispatch, unknown, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST(DispatchTable, MethodConvertsArgumentsAndGivesResult)
{
    Sample sample;
    Variant text = Variant::bstr("40");
    Variant result;
    ASSERT_EQ(call(sample, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {text, i4(2)}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    EXPECT_EQ(ansiFromBstr(text.bstrVal), "40") << "the caller's argument is left as it was";
}

TEST(DispatchTable, PropertyGetAndPut)
{
    Sample sample;
    Variant value = Variant::bstr("Tidewire");
    ASSERT_EQ(call(sample, 2, DISPATCH_PROPERTYPUT, {value}, nullptr, nullptr, nullptr, true), S_OK);
    EXPECT_EQ(sample.m_caption, "Tidewire");
    Variant result;
    ASSERT_EQ(call(sample, 2, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(ansiFromBstr(result.bstrVal), "Tidewire");
}

TEST(DispatchTable, OutParametersAreWrittenThroughReferences)
{
    Sample sample;
    Variant text = Variant::bstr("hello");
    LONG length = 0;
    BSTR first = nullptr;
    VARIANT lengthRef, firstRef;
    VariantInit(&lengthRef);
    VariantInit(&firstRef);
    lengthRef.vt = VT_BYREF | VT_I4;
    lengthRef.plVal = &length;
    firstRef.vt = VT_BYREF | VT_BSTR;
    firstRef.pbstrVal = &first;
    ASSERT_EQ(call(sample, 3, DISPATCH_METHOD, {text, lengthRef, firstRef}, nullptr), S_OK);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(ansiFromBstr(first), "h");
    SysFreeString(first);

    UINT argumentError = 99;
    EXPECT_EQ(call(sample, 3, DISPATCH_METHOD, {text, i4(1), firstRef}, nullptr, nullptr, &argumentError),
              DISP_E_TYPEMISMATCH) << "an [out] place must be a reference of its type";
    EXPECT_EQ(argumentError, 1u) << "index in rgvarg: the second of three, stored last to first";
}

struct RefusalCase {
    const char* label;
    DISPID id;
    WORD flags;
    std::vector<VARIANT> args;
    bool namedPut;
    HRESULT result;
};

TEST(DispatchTable, RefusesWhatTheTableDoesNotAllow)
{
    Sample sample;
    Variant word = Variant::bstr("word");
    const RefusalCase cases[] = {
        {"unknown DISPID", 9, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND},
        {"put on a method", 1, DISPATCH_PROPERTYPUT, {i4(1), i4(2)}, true, DISP_E_MEMBERNOTFOUND},
        {"too few arguments", 1, DISPATCH_METHOD, {i4(1)}, false, DISP_E_BADPARAMCOUNT},
        {"too many arguments", 2, DISPATCH_PROPERTYGET, {i4(1)}, false, DISP_E_BADPARAMCOUNT},
        {"text that is no number", 1, DISPATCH_METHOD, {word, i4(2)}, false, DISP_E_TYPEMISMATCH},
        {"named arguments on a method", 1, DISPATCH_METHOD, {i4(1), i4(2)}, true, DISP_E_NONAMEDARGS},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        Variant result;
        EXPECT_EQ(call(sample, c.id, c.flags, c.args, &result, nullptr, nullptr, c.namedPut), c.result);
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
    DISPPARAMS none {nullptr, nullptr, 0, 0};
    EXPECT_EQ(sample.Invoke(4, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST(DispatchTable, FailingMemberReportsItsCode)
{
    Sample sample;
    EXCEPINFO exception {};
    EXPECT_EQ(call(sample, 4, DISPATCH_METHOD, {}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_FAIL);
    EXPECT_EQ(call(sample, 4, DISPATCH_METHOD, {}, nullptr), E_FAIL) << "without EXCEPINFO, the code itself";
}

TEST(ComPtr, CountsReferences)
{
    Sample sample;  // starts with one reference
    {
        ComPtr<IDispatch> first(static_cast<IDispatch*>(&sample));
        ComPtr<IDispatch> second = first;
        ComPtr<IUnknown> unknown;
        ASSERT_EQ(second.queryInterface(IID_IUnknown, unknown), S_OK);
        EXPECT_EQ(sample.AddRef(), 5u);
        sample.Release();
        ComPtr<IUnknown> none;
        EXPECT_EQ(first.queryInterface(IID_IClassFactory, none), E_NOINTERFACE);
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(sample.AddRef(), 2u) << "every holder released its reference";
}

}  // namespace
