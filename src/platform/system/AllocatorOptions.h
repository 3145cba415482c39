#pragma once
// How the C library's allocator is set up for this program.

namespace platform
{
/**
    Sets the allocator up for the program: called first thing in main, before anything is
    allocated in quantity. glibc keeps freed small blocks that its per-thread cache cannot hold
    in "fast bins" and merges all of them whenever a block of more than about a kilobyte is
    asked for. Drawing asks for such blocks for nearly every shape (the toolkit's edge tables
    and strokes), so that merge ran once per shape, and the more a large project had freed, the
    longer it took. Without fast bins a freed block is merged as it is freed. Elsewhere a no-op.
*/
void SetAllocatorOptions() noexcept;
} // namespace platform
