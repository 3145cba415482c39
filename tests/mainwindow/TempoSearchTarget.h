#pragma once
// The window tests' stand-in for the search panel as the Curator's target.

#include <string>
#include <vector>

#include "curator/controller/SCuratorNotification.h"
#include "foundation/text/SString.h"

/** Stands for the search panel as the Curator's target: keeps the tempo searches it is asked for. */
struct TempoSearchTarget final : SCuratorNotification
{
    void AppModeChange() override {}
    void DatabaseChanged(bool) override {}
    void DatabaseRefresh(bool) override {}
    void FramerateChanged() override {}
    void DocumentOpened() override {}
    void StartChanged(const STime&) override {}
    void StartAndLengthChanged(const STime&, const STime&) override {}
    void PlayheadPosChanged(const STime&) override {}
    void TrackChanged() override {}
    void CueChanged() override {}
    void SelectCueQueryLikeCue(long) override {}
    void QueryTempoUsingString(long, const SString& text, const STime&, const STime&) override
    {
        searches.push_back(Utf8(text));
    }
    void SelectNextCue() override {}
    void PlayStopped() override {}
    STime GetStartPos() const override { return STime(0.0); }
    STime GetLength() const override { return STime(30.0); }
    void CartChanged() override {}
    void LoginChanged() override {}

    std::vector<std::string> searches;
};
