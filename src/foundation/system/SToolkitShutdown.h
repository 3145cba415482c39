#pragma once
// Process-wide objects made of toolkit parts (drawables, the audio device manager) are released
// when the toolkit shuts down, while its message loop and leak counters still exist, rather than
// by the process's static destructors, which run after the leak counters have reported.

#include <functional>

class SToolkitShutdown
{
public:
    /**
        Runs release once when the toolkit shuts down (its GUI initialiser's end, the
        application's quit), releases registered later first. Registering the same key again
        before the shutdown replaces nothing: a key's release is registered once until it has
        run, so an owner may register whenever it makes its object.
    */
    static void AtShutdown(const void* key, std::function<void()> release);
    /**
        Runs the key's release now, when it is still waiting for the shutdown, and takes it
        off the toolkit's list: for an owner whose process ends without the toolkit's shutdown
        (a start that hands its files to a copy already running). Nothing when it has run.
        Main thread.
    */
    static void ReleaseNow(const void* key);
};
