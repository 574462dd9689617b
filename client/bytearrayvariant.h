// ByteArrayVariant: the byte array variant the socket control reads into and sends from, over a
// fresh zero-filled array of a given size that the object owns.
#pragma once

#include "platform/com/safearray.h"

class ByteArrayVariant {
public:
    explicit ByteArrayVariant(ULONG size)
    {
        VariantInit(&m_variant);
        if (SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, size)) {
            m_variant.vt = VT_ARRAY | VT_UI1;
            m_variant.parray = array;
        }
    }
    ~ByteArrayVariant() { VariantClear(&m_variant); }
    ByteArrayVariant(const ByteArrayVariant&) = delete;
    ByteArrayVariant& operator=(const ByteArrayVariant&) = delete;

    bool valid() const { return m_variant.parray != nullptr; }
    char* data() const { return static_cast<char*>(m_variant.parray->pvData); }
    VARIANT* get() { return &m_variant; }

private:
    VARIANT m_variant;
};
