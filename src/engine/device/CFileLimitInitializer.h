#pragma once
// Raises the process's limit on open files at engine start: every region keeps its file open.

#include <sys/resource.h>

#include <functional>

/**
    Raises the soft limit on open files as far as the system allows. Both values unlimited:
    nothing to do. Otherwise it asks for unlimited values (granted to a privileged process), then
    for a soft value equal to the hard one; when even that is refused (a hard value the kernel
    caps lower), it raises the soft value in steps of 800 below the hard value, skipping the
    steps that do not raise it, until a step is refused (one refusal at 15200 does not stop it).
    The hard value never changes: raising it needs privileges.
*/
class CFileLimitInitializer
{
public:
    struct Limit
    {
        rlim_t soft = 0;
        rlim_t hard = 0;
    };
    using Reader = std::function<bool(Limit&)>;
    using Writer = std::function<bool(const Limit&)>;

    static constexpr rlim_t kStep = 800;

    /** Raises the limit of this process. */
    static void run();
    /** The same on a limit that reader gives and writer sets; a failed read counts as 0. */
    static void run(const Reader& reader, const Writer& writer);
};
