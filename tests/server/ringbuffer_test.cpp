// CRingBuffer: its stated results at the edges, and its contents against a plain queue over many
// wrapped appends, reads and writes.
#include "server/ringbuffer.h"

#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

constexpr DWORD kCap = CRingBuffer::kCapacity;

std::vector<BYTE> pattern(DWORD n, BYTE start)
{
    std::vector<BYTE> bytes(n);
    for (DWORD i = 0; i < n; ++i)
        bytes[i] = static_cast<BYTE>(start + i);
    return bytes;
}

TEST(RingBuffer, WithoutStorageEverythingFails)
{
    CRingBuffer ring;
    const BYTE byte = 1;
    BYTE* write = nullptr;
    const BYTE* read = nullptr;
    DWORD length = 0;
    EXPECT_FALSE(ring.Append(&byte, 1));
    EXPECT_FALSE(ring.GetWriteBlock(write, length));
    EXPECT_FALSE(ring.GetReadBlock(read, length));
    EXPECT_FALSE(ring.HasData());
}

TEST(RingBuffer, AppendRefusesWhatWouldExceedTheCapacityAndCopiesNothing)
{
    CRingBuffer ring;
    ASSERT_TRUE(ring.Allocate());
    const auto bytes = pattern(kCap, 0);
    EXPECT_FALSE(ring.Append(bytes.data(), kCap + 1));
    EXPECT_FALSE(ring.HasData());
    EXPECT_TRUE(ring.Append(bytes.data(), kCap - 1));
    EXPECT_FALSE(ring.Append(bytes.data(), 2));
    EXPECT_EQ(kCap - 1, ring.count());
    EXPECT_TRUE(ring.Append(bytes.data(), 1));
    EXPECT_EQ(kCap, ring.count());
    BYTE* write = nullptr;
    DWORD length = 0;
    EXPECT_FALSE(ring.GetWriteBlock(write, length));
}

TEST(RingBuffer, BlocksStopAtTheEndOfStorage)
{
    struct Case {
        DWORD consumedFirst;  // bytes appended and consumed first: moves both indexes
        DWORD appended;
        DWORD expectedRead;   // contiguous read run
        DWORD expectedWrite;  // contiguous free run
    };
    const Case cases[] = {
        {0, 0, 0, kCap},
        {0, 100, 100, kCap - 100},
        {9000, 500, 500, 500},         // read 9000..9499, free 9500..9999
        {9000, 1500, 1000, 8500},      // wrapped: read 9000..9999, free 500..8999
        {9999, 1, 1, 9999},            // write index wraps to 0
        {5000, kCap, 5000, 0},         // full
    };
    for (const Case& c : cases) {
        CRingBuffer ring;
        ASSERT_TRUE(ring.Allocate());
        const auto filler = pattern(std::max<DWORD>(c.consumedFirst, 1), 0);
        if (c.consumedFirst) {
            ASSERT_TRUE(ring.Append(filler.data(), c.consumedFirst));
            const BYTE* block = nullptr;
            DWORD length = 0;
            ASSERT_TRUE(ring.GetReadBlock(block, length));
            ASSERT_TRUE(ring.Consume(block, c.consumedFirst));
        }
        const auto bytes = pattern(std::max<DWORD>(c.appended, 1), 7);
        ASSERT_TRUE(ring.Append(bytes.data(), c.appended));
        const BYTE* read = nullptr;
        DWORD readLength = 0;
        EXPECT_EQ(c.expectedRead != 0, ring.GetReadBlock(read, readLength) != 0) << c.consumedFirst;
        if (c.expectedRead) {
            EXPECT_EQ(c.expectedRead, readLength) << c.consumedFirst << "+" << c.appended;
        }
        BYTE* write = nullptr;
        DWORD writeLength = 0;
        EXPECT_EQ(c.expectedWrite != 0, ring.GetWriteBlock(write, writeLength) != 0);
        if (c.expectedWrite) {
            EXPECT_EQ(c.expectedWrite, writeLength) << c.consumedFirst << "+" << c.appended;
        }
    }
}

TEST(RingBuffer, ConsumeAndCommitCheckTheirPointerAndCount)
{
    CRingBuffer ring;
    ASSERT_TRUE(ring.Allocate());
    const auto bytes = pattern(10, 0);
    ASSERT_TRUE(ring.Append(bytes.data(), 10));
    const BYTE* read = nullptr;
    DWORD length = 0;
    ASSERT_TRUE(ring.GetReadBlock(read, length));
    EXPECT_FALSE(ring.Consume(read + 1, 1));
    EXPECT_FALSE(ring.Consume(read, 11));
    EXPECT_TRUE(ring.Consume(read, 4));
    EXPECT_EQ(6u, ring.count());

    BYTE* write = nullptr;
    ASSERT_TRUE(ring.GetWriteBlock(write, length));
    EXPECT_FALSE(ring.CommitWrite(write + 1, 1));
    EXPECT_FALSE(ring.CommitWrite(write, kCap - 6 + 1));
    EXPECT_TRUE(ring.CommitWrite(write, 0));
    EXPECT_EQ(6u, ring.count());
}

// Random appends, direct writes and reads, all checked byte for byte against a deque.
TEST(RingBuffer, HoldsExactlyWhatAPlainQueueHoldsAcrossManyWraps)
{
    CRingBuffer ring;
    ASSERT_TRUE(ring.Allocate());
    std::deque<BYTE> model;
    std::mt19937 random(5023);
    BYTE next = 0;
    for (int step = 0; step < 20000; ++step) {
        const DWORD n = random() % 3000;
        switch (random() % 3) {
        case 0: {  // Append
            std::vector<BYTE> bytes(n);
            for (BYTE& b : bytes)
                b = next++;
            const bool fits = model.size() + n <= kCap;
            ASSERT_EQ(fits, ring.Append(bytes.data(), n) != 0);
            if (fits)
                model.insert(model.end(), bytes.begin(), bytes.end());
            else
                next = static_cast<BYTE>(next - n);
            break;
        }
        case 1: {  // write block + commit, as a receive does
            BYTE* block = nullptr;
            DWORD length = 0;
            if (!ring.GetWriteBlock(block, length)) {
                ASSERT_EQ(kCap, model.size());
                break;
            }
            const DWORD take = std::min(length, n);
            for (DWORD i = 0; i < take; ++i)
                model.push_back(block[i] = next++);
            ASSERT_TRUE(ring.CommitWrite(block, take));
            break;
        }
        default: {  // read block + consume, as a send does
            const BYTE* block = nullptr;
            DWORD length = 0;
            if (!ring.GetReadBlock(block, length)) {
                ASSERT_TRUE(model.empty());
                break;
            }
            const DWORD take = std::min(length, n);
            for (DWORD i = 0; i < take; ++i) {
                ASSERT_EQ(model.front(), block[i]);
                model.pop_front();
            }
            ASSERT_TRUE(ring.Consume(block, take));
        }
        }
        ASSERT_EQ(model.size(), ring.count());
        ASSERT_EQ(!model.empty(), ring.HasData() != 0);
    }
}

}  // namespace
