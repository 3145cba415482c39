/*
 * Reads the calling thread's kernel number through a raw gettid system call.
 */
#include "foundation/types/SThreadID.h"

#include <sys/syscall.h>
#include <unistd.h>

long SThreadID::GetThreadNum()
{
    return static_cast<long>(syscall(SYS_gettid));
}
