// The ring buffer's index arithmetic. Invariant: write index = (read index + count) mod capacity.
#include "server/ringbuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

DWORD CRingBuffer::advance(DWORD index, DWORD n)
{
    index += n;
    return index >= kCapacity ? index - kCapacity : index;
}

BOOL CRingBuffer::Allocate()
{
    m_storage.reset();
    m_storage.reset(new (std::nothrow) BYTE[kCapacity]);
    m_count = m_readIndex = m_writeIndex = 0;
    return m_storage != nullptr;
}

BOOL CRingBuffer::Append(const void* source, DWORD n)
{
    if (!m_storage || n > kCapacity - m_count)
        return FALSE;
    if (n == 0)
        return TRUE;
    const auto* bytes = static_cast<const BYTE*>(source);
    const DWORD first = std::min(n, kCapacity - m_writeIndex);
    std::memcpy(m_storage.get() + m_writeIndex, bytes, first);
    std::memcpy(m_storage.get(), bytes + first, n - first);
    m_writeIndex = advance(m_writeIndex, n);
    m_count += n;
    return TRUE;
}

BOOL CRingBuffer::GetReadBlock(const BYTE*& block, DWORD& length) const
{
    if (m_count == 0)
        return FALSE;
    block = m_storage.get() + m_readIndex;
    length = m_readIndex + m_count > kCapacity ? kCapacity - m_readIndex : m_count;
    return TRUE;
}

BOOL CRingBuffer::Consume(const BYTE* block, DWORD n)
{
    if (!m_storage || block != m_storage.get() + m_readIndex || n > m_count)
        return FALSE;
    m_readIndex = advance(m_readIndex, n);
    m_count -= n;
    return TRUE;
}

BOOL CRingBuffer::GetWriteBlock(BYTE*& block, DWORD& length)
{
    if (m_count == kCapacity || !m_storage)
        return FALSE;
    block = m_storage.get() + m_writeIndex;
    length = std::min(kCapacity - m_writeIndex, kCapacity - m_count);
    return TRUE;
}

BOOL CRingBuffer::CommitWrite(const BYTE* block, DWORD n)
{
    if (!m_storage || block != m_storage.get() + m_writeIndex || n > kCapacity - m_count)
        return FALSE;
    m_writeIndex = advance(m_writeIndex, n);
    m_count += n;
    return TRUE;
}
