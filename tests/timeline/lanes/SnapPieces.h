#pragma once
// A test element that offers snap points (its edges, and a bar where asked) and the points a
// lane has laid out under its snap identity, read back as (kind, time) pairs.

#include <memory>
#include <utility>
#include <vector>

#include "app/snap/SSnapMgr.h"
#include "media/PieceElement.h"
#include "sequence/elements/SParticle.h"

/** An element with both edges sizable: a start-edge particle (dragged and snapped to) and an end-edge one. */
class EdgePiece : public Piece
{
public:
    EdgePiece(double length, bool edges, double bar = -1.0)
        : Piece(0.0, length, 0.0, 0.0, -1.0f), m_bEdges(edges), m_dBar(bar)
    {
    }
    SElementPtr MakeCopy() const override
    {
        auto copy = std::make_shared<EdgePiece>(0.0, m_bEdges, m_dBar);
        copy->Copy(*this);
        return copy;
    }

protected:
    void GenerateParticles() override
    {
        Piece::GenerateParticles();
        if (!m_bEdges)
            return;
        AddParticle(SParticle(0.0, SParticle::eParticleStart, true, true));
        AddParticle(SParticle(GetLength(), SParticle::eParticleEnd, false, true));
        if (m_dBar >= 0.0)
        {
            AddParticle(SParticle(m_dBar, SParticle::eParticleBeat, false, true));        // a bar: a snap target
            AddParticle(SParticle(m_dBar + 0.1, SParticle::eParticleBeat, false, false));  // a plain beat: none
        }
    }

private:
    bool m_bEdges;
    double m_dBar;
};

/** The points kept under the snap identity, in the manager's order: (kind, seconds). */
inline std::vector<std::pair<long, double>> SnapPointsOf(SSnapMgr& snaps, unsigned long id)
{
    std::vector<std::pair<long, double>> seen;
    eSnapContext found = kSnapAll;
    if (SSnapMgr::ItemMap* points = snaps.GetSnapMap(id, &found))
        for (const auto& [key, item] : *points)
            seen.emplace_back(item.m_lKind, item.m_Time.GetSeconds());
    return seen;
}
