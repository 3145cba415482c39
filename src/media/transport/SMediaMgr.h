#pragma once
// The root of the transport tree: one per process; only one of its members plays at a time.

#include "media/transport/SMediaGroup.h"

/**
    The process-wide root group. Every project's sound engine is one of its members; when one
    is about to play, the root stops every other member that plays. It has no time, length or
    super group of its own, and answers every question with yes.
*/
class SMediaMgr : public SMediaGroup
{
public:
    /** The root, made on first use and never destroyed. */
    static SMediaMgr& Get();

    SMediaGroup* GetSuperController() const override { return nullptr; }
    void SetSuperController(SMediaGroup*, bool) override {}
    STime GetLength() override { return -1.0; }
    STime GetTime() override { return -1.0; }
    bool Play() override { return false; }
    bool PlayToggle() override { return false; }
    bool SetTime(const STime&, bool) override { return false; }
    /** Appends the member (no stop, no duplicate check, no locate). */
    void AddSubController(SMediaController* member) override;
    bool ShouldPlay(const SMediaController*) override { return true; }
    bool ShouldSetTime(const SMediaController*, const STime&) override { return true; }
    bool ShouldStop(const SMediaController*) override { return true; }
    /** Stops every other member that plays. */
    void WillPlay(SMediaController* member) override;
    void WillSetTime(SMediaController*, const STime&) override {}
    void WillStop(SMediaController*) override {}
    void WillFinish(SMediaController*, const STime&) override {}
    bool Skip(const STime&) { return false; }

private:
    SMediaMgr();
};
