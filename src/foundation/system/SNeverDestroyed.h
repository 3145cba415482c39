#pragma once
// A process-wide object that the process's exit never destroys.

#include <cstddef>
#include <new>
#include <utility>

/**
    Holds one object, made with the holder, that is never destroyed: for what a thread of the
    program may still use, or wait on, while the process ends. The static destructors that
    exit() runs (also an exit() from a library, as the X library's on a lost display) would
    otherwise destroy it under that thread: a condition variable's destruction waits for its
    waiters, and a joinable thread's ends the process with an abort.
*/
template <typename T>
class SNeverDestroyed
{
public:
    template <typename... Args>
    explicit SNeverDestroyed(Args&&... args)
    {
        ::new (static_cast<void*>(m_Storage)) T(std::forward<Args>(args)...);
    }
    ~SNeverDestroyed() = default;
    SNeverDestroyed(const SNeverDestroyed&) = delete;
    SNeverDestroyed& operator=(const SNeverDestroyed&) = delete;

    T& Get() { return *std::launder(reinterpret_cast<T*>(m_Storage)); }

private:
    alignas(T) std::byte m_Storage[sizeof(T)];
};
