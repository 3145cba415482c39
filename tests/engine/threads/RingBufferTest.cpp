/*
 * Exercises a multi-channel float ring through arrays holding one pointer per channel. The sample
 * values encode channel and frame, so a lost, repeated or swapped frame shows up as a wrong
 * number. The first three tests use the ring from a single thread, where every count is exact. The
 * last one runs a writer and a reader at once and relies only on order and total.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "engine/threads/RingBuffer.h"

TEST(RingBuffer, CapacityIsTheNextPowerOfTwoAndAtLeastTwo)
{
    const struct
    {
        unsigned asked;
        uint32_t capacity;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {2048, 2048}, {2049, 4096}};
    for (const auto& c : cases)
    {
        RingBuffer<float> ring(2, c.asked);
        EXPECT_EQ(c.capacity, ring.capacity()) << c.asked;
        EXPECT_EQ(0u, ring.available());
        EXPECT_EQ(c.capacity, ring.freeSpace());
    }
}

TEST(RingBuffer, KeepsFramesInOrderAcrossTheWrapAndDropsWhatDoesNotFit)
{
    RingBuffer<float> ring(2, 8);
    std::vector<float> left(10), right(10);
    std::iota(left.begin(), left.end(), 0.0f);
    std::iota(right.begin(), right.end(), 100.0f);
    const float* source[2] = {left.data(), right.data()};

    // Passing two frames through first moves the start off zero: of the 8 frames kept below, six
    // fit before the end of the storage and two wrap to its beginning.
    ring.write(source, 2);
    std::vector<float> outLeft(10), outRight(10);
    float* destination[2] = {outLeft.data(), outRight.data()};
    EXPECT_EQ(2u, ring.read(destination, 2));

    // 10 frames into 8 free: 8 stored, 2 lost; the copy wraps past the end of the storage.
    ring.write(source, 10);
    EXPECT_EQ(8u, ring.available());
    EXPECT_EQ(0u, ring.freeSpace());
    // Outputs 0 to 7 and 100 to 107 show that overflow loses the newest frames, 8 and 9, and
    // leaves stored ones untouched.
    EXPECT_EQ(8u, ring.read(destination, 10));
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(static_cast<float>(k), outLeft[k]);
        EXPECT_EQ(static_cast<float>(100 + k), outRight[k]);
    }
    EXPECT_EQ(0u, ring.available());
}

TEST(RingBuffer, ANullDestinationStillConsumesTheFramesOfEveryChannel)
{
    RingBuffer<float> ring(2, 16);
    const std::vector<float> left{1, 2, 3}, right{4, 5, 6};
    const float* source[2] = {left.data(), right.data()};
    ring.write(source, 3);
    std::vector<float> out(3);
    float* destination[2] = {nullptr, out.data()};
    // The left samples 1 and 2 are discarded while the right ones arrive, so the channels stay in
    // step and one frame, 3 and 6, remains.
    EXPECT_EQ(2u, ring.read(destination, 2));
    EXPECT_EQ(4.0f, out[0]);
    EXPECT_EQ(1u, ring.available());

    ring.setEnd(true);
    ring.setReady(true);
    ring.clear();
    EXPECT_EQ(0u, ring.available());
    EXPECT_FALSE(ring.isEnd());
    EXPECT_FALSE(ring.isReady());
}

TEST(RingBuffer, OneProducerAndOneConsumerOnTheirOwnThreadsPassEveryFrameInOrder)
{
    // Frame k carries k on the left and -k on the right; sizes vary so that copies wrap.
    constexpr unsigned kFrames = 200000;
    RingBuffer<float> ring(2, 256);
    std::thread producer([&ring] {
        std::vector<float> left(97), right(97);
        unsigned next = 0;
        while (next < kFrames)
        {
            const unsigned n = std::min<unsigned>(1 + next % 97, kFrames - next);
            // Only this thread fills the ring, so the free space can only grow before the write
            // and no frame is dropped.
            const unsigned room = std::min(n, ring.freeSpace());
            for (unsigned k = 0; k < room; ++k)
            {
                left[k] = static_cast<float>(next + k);
                right[k] = -static_cast<float>(next + k);
            }
            const float* source[2] = {left.data(), right.data()};
            ring.write(source, room);
            next += room;
            if (room == 0)
                std::this_thread::yield();
        }
        ring.setEnd(true);
    });

    std::vector<float> left(61), right(61);
    float* destination[2] = {left.data(), right.data()};
    unsigned expected = 0;
    unsigned wrong = 0;
    while (expected < kFrames)
    {
        // The mark must be taken before reading. Checked after an empty read, it could already
        // cover frames written in between, and the loop would stop without them.
        const bool end = ring.isEnd();
        const unsigned got = ring.read(destination, 1 + expected % 61);
        for (unsigned k = 0; k < got; ++k)
            wrong += left[k] != static_cast<float>(expected + k) || right[k] != -static_cast<float>(expected + k);
        expected += got;
        if (got == 0 && end)
            break;
        if (got == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(kFrames, expected);
    EXPECT_EQ(0u, wrong);
}
