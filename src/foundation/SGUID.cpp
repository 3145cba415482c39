/*
 * Builds random marker identifiers from one generator shared by all callers; the mutex is held
 * while digits are drawn, because each draw changes the generator's state.
 */
#include "foundation/SGUID.h"

#include <mutex>
#include <random>

std::string SGUID::GenerateGUID()
{
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";

    std::string guid;
    guid.reserve(31);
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
