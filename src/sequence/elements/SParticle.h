#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/time/STime.h"
#include "foundation/types/SBitFlags.h"

/**
    A mark inside a timeline element, in element time: a block box, a section mark, a beat line,
    a fade handle and so on. The timeline draws particles and the user clicks and drags them;
    the kinds of element make the ones they need.
*/
class SParticle
{
public:
    enum eParticleType : std::int32_t
    {
        eParticleNone = 0,
        eParticleSlot = 1,       ///< a slot or block box; the number holds the block's layer-usage bits
        eParticleSection = 2,    ///< a section mark
        eParticleBeat = 3,       ///< a beat line
        eParticleHitAnchor = 4,  ///< a hit anchor
        eParticleCrossfade = 5,  ///< a crossfade
        eParticleLeftFade = 6,   ///< the left fade's handle
        eParticleRightFade = 7,  ///< the right fade's handle
        eParticleStart = 8,      ///< the start edge
        eParticleEnd = 9,        ///< the end edge
        eParticleBeginning = 10, ///< the beginning mark
        eParticleEnding = 11,    ///< the ending mark
        eParticleLoop = 12,      ///< the loop mark
        eParticleBadge = 13      ///< the assembled cue's badge
    };

    SParticle() = default;
    SParticle(const STime& time, eParticleType type, bool first = false, bool second = false)
        : m_Time(time), m_Type(type), m_bFirst(first), m_bSecond(second)
    {
    }

    /** The same time (within 1e-5 s) and the same type. */
    bool IsSame(const SParticle& other) const { return m_Time == other.m_Time && m_Type == other.m_Type; }

    STime m_Time = 0.0;
    eParticleType m_Type = eParticleNone;
    bool m_bFirst = false;
    bool m_bSecond = false;
    SBitFlags m_Flags;
    std::int32_t m_lNumber = 0;
    STime m_ExtraTime = 0.0;
};

/** Orders particles by time alone: one sorts first when it lies more than 1e-5 s earlier. */
struct SParticleTimeOrder
{
    bool operator()(const SParticle& a, const SParticle& b) const { return a.m_Time < b.m_Time; }
};

/**
    An element's particles in time order, in one array. Particles at the same time (within
    1e-5 s) keep the order in which they were added.
*/
using SParticleSet = std::vector<SParticle>;

/** Adds a particle after every particle not later than it, as a multiset ordered by time does. */
inline void AddInTimeOrder(SParticleSet& particles, const SParticle& particle)
{
    const SParticleTimeOrder earlier;
    // Elements mostly make their particles in time order: then it goes at the end.
    if (particles.empty() || !earlier(particle, particles.back()))
        particles.push_back(particle);
    else
        particles.insert(std::upper_bound(particles.begin(), particles.end(), particle, earlier), particle);
}
