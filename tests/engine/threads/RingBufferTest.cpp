#include <gtest/gtest.h>

#include <numeric>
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

    ring.write(source, 2);
    std::vector<float> outLeft(10), outRight(10);
    float* destination[2] = {outLeft.data(), outRight.data()};
    EXPECT_EQ(2u, ring.read(destination, 2));

    // 10 frames into 8 free: 8 stored, 2 lost; the copy wraps past the end of the storage.
    ring.write(source, 10);
    EXPECT_EQ(8u, ring.available());
    EXPECT_EQ(0u, ring.freeSpace());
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
