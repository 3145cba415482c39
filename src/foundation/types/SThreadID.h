#pragma once
// Thread identity, and the scoped pool that worker threads hold.

class SThreadID
{
public:
    /** The calling thread's kernel thread number. */
    static long GetThreadNum();
    /**
        Called once by the main thread at start-up. The display thread is the process's main
        thread, which the toolkit already knows, so nothing is stored.
    */
    static void SetDisplayThread() {}
};

/**
    Held by worker threads around their work. There are no autorelease pools on this platform,
    so it only marks the scope.
*/
class SStAutoreleasePool
{
public:
    SStAutoreleasePool() = default;
    ~SStAutoreleasePool() = default;
    SStAutoreleasePool(const SStAutoreleasePool&) = delete;
    SStAutoreleasePool& operator=(const SStAutoreleasePool&) = delete;
};
