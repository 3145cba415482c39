/*
 * Makes two kinds of random identifier text: libuuid draws and prints one, and a process-wide
 * Mersenne Twister picks the digits of the other.
 */
#include "foundation/types/SGuid.h"

#include <mutex>
#include <random>

#include <uuid/uuid.h>

SString SGuid::GetNewGuid()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37] = {};
    uuid_unparse_upper(id, text);
    SString guid;
    guid.AssignCString(text);
    return guid;
}

std::string SGuid::GenerateGUID()
{
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";

    std::string guid;
    guid.reserve(31);
    // The generator is shared and each draw changes its state, so the lock covers the whole loop.
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> digit(0, 15);
    for (int group : {8, 4, 4, 12})
    {
        if (!guid.empty())
            guid += '-';
        for (int i = 0; i < group; ++i)
            guid += digits[digit(generator)];
    }
    return guid;
}
