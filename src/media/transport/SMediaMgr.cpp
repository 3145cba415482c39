/*
 * Keeps playback exclusive between members of one lazily made root: a member's play announcement
 * stops the engines of the others.
 */
#include "media/transport/SMediaMgr.h"

SMediaMgr::SMediaMgr() : SMediaGroup(kMediaControllerMgr)
{
}

SMediaMgr& SMediaMgr::Get()
{
    // Never destroyed: members may leave it while the program ends.
    static SMediaMgr* root = new SMediaMgr();
    return *root;
}

void SMediaMgr::AddSubController(SMediaController* member)
{
    if (member == nullptr)
        return;
    m_SubControllers.push_back(member);
    member->SetSuperController(this, false);
}

void SMediaMgr::WillPlay(SMediaController* member)
{
    // Loops over a copy, so the list may change while a member stops.
    for (SMediaController* other : std::vector<SMediaController*>(m_SubControllers))
        if (other != member && other->IsPlaying())
            other->StopEngine();
}
