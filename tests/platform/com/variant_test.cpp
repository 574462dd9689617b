// VARIANT conversions, copies and byte SAFEARRAYs.
#include "platform/com/interfaces.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace tidewire::com;

namespace {

struct ToTextCase {
    const char* label;
    Variant (*make)();
    USHORT flags;
    const char* text;
};

TEST(VariantChangeType, ValuesToText)
{
    const ToTextCase cases[] = {
        {"I4 300", [] { return Variant::i4(300); }, 0, "300"},
        {"I4 negative", [] { return Variant::i4(-2147483647 - 1); }, 0, "-2147483648"},
        {"I2", [] { return Variant::i2(-7); }, 0, "-7"},
        {"BOOL true", [] { return Variant::boolean(true); }, 0, "-1"},
        {"BOOL false alpha", [] { return Variant::boolean(false); }, VARIANT_ALPHABOOL, "False"},
        {"EMPTY", [] { return Variant(); }, 0, ""},
    };
    for (const ToTextCase& c : cases) {
        SCOPED_TRACE(c.label);
        Variant source = c.make();
        Variant text;
        ASSERT_EQ(VariantChangeType(&text, &source, c.flags, VT_BSTR), S_OK);
        ASSERT_EQ(text.vt, VT_BSTR);
        EXPECT_EQ(ansiFromBstr(text.bstrVal), c.text);
    }
}

struct FromTextCase {
    const char* text;
    VARTYPE vt;
    HRESULT result;
    LONG value;  // as integerOf would read it
};

TEST(VariantChangeType, TextToNumbers)
{
    const FromTextCase cases[] = {
        {"300", VT_I4, S_OK, 300},
        {" -12 ", VT_I4, S_OK, -12},
        {"2147483648", VT_I4, DISP_E_OVERFLOW, 0},
        {"40000", VT_I2, DISP_E_OVERFLOW, 0},
        {"255", VT_UI1, S_OK, 255},
        {"256", VT_UI1, DISP_E_OVERFLOW, 0},
        {"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"True", VT_BOOL, S_OK, VARIANT_TRUE},
        {"0", VT_BOOL, S_OK, VARIANT_FALSE},
    };
    for (const FromTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        Variant source = Variant::bstr(c.text);
        Variant number;
        ASSERT_EQ(VariantChangeType(&number, &source, 0, c.vt), c.result);
        if (c.result != S_OK) {
            EXPECT_EQ(number.vt, VT_EMPTY) << "a failed conversion leaves the target alone";
            continue;
        }
        ASSERT_EQ(number.vt, c.vt);
        const LONG got = c.vt == VT_I4 ? number.lVal : c.vt == VT_I2 ? number.iVal
                       : c.vt == VT_UI1 ? number.bVal : number.boolVal;
        EXPECT_EQ(got, c.value);
    }
}

TEST(VariantChangeType, ReadsThroughReferencesAndConvertsInPlace)
{
    LONG value = 42;
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &value;
    Variant text;
    ASSERT_EQ(VariantChangeType(&text, &reference, 0, VT_BSTR), S_OK);
    EXPECT_EQ(ansiFromBstr(text.bstrVal), "42");

    ASSERT_EQ(VariantChangeType(&text, &text, 0, VT_I2), S_OK) << "source and target may be one";
    EXPECT_EQ(text.vt, VT_I2);
    EXPECT_EQ(text.iVal, 42);
    EXPECT_EQ(VariantChangeType(&text, &text, 0, 0x0FFE), DISP_E_BADVARTYPE);
}

TEST(VariantCopy, CopiesTextsDeeplyAndKeepsReferencesShallow)
{
    Variant source = Variant::bstr("text");
    Variant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(ansiFromBstr(copy.bstrVal), "text");

    BSTR held = SysAllocString(u"held");
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &held;
    Variant shallow;
    ASSERT_EQ(VariantCopy(&shallow, &reference), S_OK);
    EXPECT_EQ(shallow.pbstrVal, &held);
    Variant deep;
    ASSERT_EQ(VariantCopyInd(&deep, &reference), S_OK);
    ASSERT_EQ(deep.vt, VT_BSTR);
    EXPECT_NE(deep.bstrVal, held);
    EXPECT_EQ(ansiFromBstr(deep.bstrVal), "held");
    VariantClear(&shallow);  // clears a reference without freeing what it points at
    EXPECT_EQ(std::u16string(held), u"held");
    SysFreeString(held);
}

TEST(SafeArray, OneDimensionalBytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array), 1u);
    LONG low = -1, high = -1;
    ASSERT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 4);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &high), DISP_E_BADINDEX);

    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    std::memcpy(data, "\x00\x17\xFF\x80\x01", 5);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);

    Variant holder;
    holder.vt = VT_ARRAY | VT_UI1;
    holder.parray = array;  // the holder frees it
    Variant copy;
    ASSERT_EQ(VariantCopy(&copy, &holder), S_OK);
    ASSERT_NE(copy.parray, array);
    ASSERT_EQ(SafeArrayAccessData(copy.parray, &data), S_OK);
    EXPECT_EQ(std::memcmp(data, "\x00\x17\xFF\x80\x01", 5), 0);
    SafeArrayUnaccessData(copy.parray);

    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr) << "byte arrays only";
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, bounds), nullptr) << "one dimension only";
    SAFEARRAY* shifted = SafeArrayCreate(VT_I1, 1, bounds);
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(SafeArrayDestroy(shifted), S_OK);
}

}  // namespace
