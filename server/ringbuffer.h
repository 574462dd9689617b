// CRingBuffer: a circular byte buffer of fixed capacity 10000, the per-client receive and send
// queue. Storage is allocated once; every operation is a bounds-checked index move, no allocation.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>

class CRingBuffer {
public:
    static constexpr DWORD kCapacity = 10000;

    CRingBuffer() = default;
    virtual ~CRingBuffer() = default;
    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    // Frees any old storage and allocates kCapacity bytes; false when the allocation fails.
    BOOL Allocate();
    // Copies n bytes in at the write index (split at the end of storage); false, copying nothing,
    // without storage or when the bytes would not fit.
    BOOL Append(const void* source, DWORD n);
    // The contiguous run of stored bytes at the read index; false when empty.
    BOOL GetReadBlock(const BYTE*& block, DWORD& length) const;
    // Drops n bytes at the read index; `block` must be the pointer GetReadBlock gave.
    BOOL Consume(const BYTE* block, DWORD n);
    // The contiguous free run at the write index; false when full.
    BOOL GetWriteBlock(BYTE*& block, DWORD& length);
    // Takes n bytes written into the block GetWriteBlock gave.
    BOOL CommitWrite(const BYTE* block, DWORD n);
    BOOL HasData() const { return m_count != 0; }

    DWORD count() const { return m_count; }

private:
    static DWORD advance(DWORD index, DWORD n);

    DWORD m_count = 0;
    DWORD m_readIndex = 0;
    DWORD m_writeIndex = 0;
    std::unique_ptr<BYTE[]> m_storage;
};
