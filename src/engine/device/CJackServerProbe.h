#pragma once
// Whether a JACK server answers, found without libjack's connection retries when none runs.

#include <functional>
#include <string>
#include <vector>

/**
    Decides whether the JACK device type is worth making. libjack reaches its server through a
    socket whose place it knows: jackd2's "/dev/shm/jack_<server>_<uid>_0" ("jack_<server>_0"
    when JACK_PROMISCUOUS_SERVER is set), JACK 1's "/dev/shm/jack-<uid>/<server>/jack_0", and
    PipeWire's JACK goes through PipeWire's own socket ($PIPEWIRE_REMOTE, else "pipewire-0", in
    $PIPEWIRE_RUNTIME_DIR or else $XDG_RUNTIME_DIR); the server is $JACK_DEFAULT_SERVER or
    "default". With none of these sockets no server can answer, and libjack is not called: it
    would sleep and retry before giving up. With one, a client is opened once without starting
    a server, and closed again.

    The answer is kept as long as the same sockets are there (the same files, not new ones of
    the same name): a server started, stopped or restarted is asked again, nothing else is.
    Looking at the sockets costs a few file status calls. Message thread.
*/
class CJackServerProbe
{
public:
    CJackServerProbe() = delete;

    /** Whether a JACK server answers a client now. */
    static bool serverAnswers();
    /** The sockets a JACK server would be reached by, whether they exist or not. */
    static std::vector<std::string> socketPaths();
    /** Forgets the kept answer: the next question opens a client if a socket is there. */
    static void forget();

    /**
        Tests: called in place of libjack's client open and close, answering whether a server
        answered. An empty function gives libjack back. Either way the kept answer is forgotten.
    */
    static void SetConnector(std::function<bool()> connector);
};
