#pragma once
// A multi-channel ring with one producer thread and one consumer thread, lock-free and
// allocation-free once made.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

/**
    A ring of frames for a fixed number of channels. Its capacity is the smallest power of two
    that holds the requested size (at least 2). The read and write counters run modulo twice
    the capacity, so a full ring (available = capacity) differs from an empty one. Each side
    publishes its counter with release ordering only after its samples are copied, and reads the
    other side's counter with acquire ordering before it touches the samples, so the consumer
    never sees a frame before its samples and the producer never overwrites a frame still
    being read.

    Two flags travel with the ring: ready (an output ring that the mixer has filled) and end
    (the ring holds the last audio of the session).
*/
template <typename T>
class RingBuffer
{
public:
    RingBuffer(unsigned short channels, unsigned size)
        : m_channels(channels), m_capacity(CapacityFor(size)), m_indexMask(m_capacity - 1),
          m_counterMask(2 * m_capacity - 1)
    {
        m_data.reserve(channels);
        for (unsigned short c = 0; c < channels; ++c)
            m_data.push_back(std::make_unique<T[]>(m_capacity));
    }
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    /** The capacity a ring asked for size frames is built with. */
    static uint32_t CapacityFor(unsigned size)
    {
        uint32_t capacity = 2;
        while (capacity < size && capacity < (1u << 31))
            capacity <<= 1;
        return capacity;
    }

    unsigned short numChannels() const noexcept { return m_channels; }
    uint32_t capacity() const noexcept { return m_capacity; }

    /** Frames waiting to be read. */
    uint32_t available() const noexcept
    {
        return (m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire)) & m_counterMask;
    }
    /** Frames that can be written. */
    uint32_t freeSpace() const noexcept { return m_capacity - available(); }

    /**
        Copies up to n frames of every channel into the destination arrays and consumes them;
        a null destination skips its channel (its frames are consumed all the same).
    */
    unsigned read(T* const* destination, unsigned n)
    {
        const uint32_t readCounter = m_read.load(std::memory_order_relaxed);
        const uint32_t writeCounter = m_write.load(std::memory_order_acquire);
        const uint32_t count = std::min<uint32_t>(n, (writeCounter - readCounter) & m_counterMask);
        const uint32_t at = readCounter & m_indexMask;
        const uint32_t first = std::min(count, m_capacity - at);
        for (unsigned short c = 0; c < m_channels; ++c)
        {
            if (destination[c] == nullptr)
                continue;
            std::memcpy(destination[c], m_data[c].get() + at, first * sizeof(T));
            std::memcpy(destination[c] + first, m_data[c].get(), (count - first) * sizeof(T));
        }
        m_read.store((readCounter + count) & m_counterMask, std::memory_order_release);
        return count;
    }

    /** Copies up to the free space of n frames of every channel in; the rest is dropped. */
    void write(const T* const* source, unsigned n)
    {
        const uint32_t writeCounter = m_write.load(std::memory_order_relaxed);
        const uint32_t readCounter = m_read.load(std::memory_order_acquire);
        const uint32_t count = std::min<uint32_t>(n, m_capacity - ((writeCounter - readCounter) & m_counterMask));
        const uint32_t at = writeCounter & m_indexMask;
        const uint32_t first = std::min(count, m_capacity - at);
        for (unsigned short c = 0; c < m_channels; ++c)
        {
            if (source[c] == nullptr)
                continue;
            std::memcpy(m_data[c].get() + at, source[c], first * sizeof(T));
            std::memcpy(m_data[c].get(), source[c] + first, (count - first) * sizeof(T));
        }
        m_write.store((writeCounter + count) & m_counterMask, std::memory_order_release);
    }

    /** Empties the ring and clears both flags; only while neither side runs. */
    void clear() noexcept
    {
        m_read.store(0);
        m_write.store(0);
        m_ready.store(false);
        m_end.store(false);
    }

    // A flag is set after the frames it speaks of were written, and read before they are.
    bool isReady() const noexcept { return m_ready.load(std::memory_order_acquire); }
    void setReady(bool ready) noexcept { m_ready.store(ready, std::memory_order_release); }
    bool isEnd() const noexcept { return m_end.load(std::memory_order_acquire); }
    void setEnd(bool end) noexcept { m_end.store(end, std::memory_order_release); }

private:

    unsigned short m_channels;
    uint32_t m_capacity;
    uint32_t m_indexMask;
    uint32_t m_counterMask;
    std::atomic<uint32_t> m_read{0};
    std::atomic<uint32_t> m_write{0};
    std::vector<std::unique_ptr<T[]>> m_data;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_end{false};
};
