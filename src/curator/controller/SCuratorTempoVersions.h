#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "assembly/sound/SStretchSettings.h"
#include "foundation/time/STime.h"
#include "ui/controls/buttons/SMenuItemInfo.h"

class SCuratorController;
class SSoundStretchDlgBase;

/**
    The tempo versions of the Curator's cue (its time-stretched and pitch-shifted copies) as the
    Tempo submenu offers them: the menu's items, and the new, deleted or chosen version loaded
    into the controller that owns this. Main thread.
*/
class SCuratorTempoVersions
{
public:
    /** The menu values of the Tempo submenu. */
    enum eStretchMenuValue : long
    {
        kStretchSeparator = -1,
        kStretchNewTempo = 1,
        kStretchDeleteTempo = 2,
        kStretchDeleteCueTempos = 3,
        kStretchDeleteAllTempos = 4,
        kStretchOriginal = 10,
        kStretchFirstVersion = 11
    };

    /**
        Makes the dialog that asks for a new tempo; the default makes the real dialog. Tests
        put one of their own in its place.
    */
    using StretchDialogMaker = std::function<std::unique_ptr<SSoundStretchDlgBase>()>;

    /** For the controller that owns it. */
    explicit SCuratorTempoVersions(SCuratorController& curator);
    SCuratorTempoVersions(const SCuratorTempoVersions&) = delete;
    SCuratorTempoVersions& operator=(const SCuratorTempoVersions&) = delete;

    /** The submenu's items for the current cue; the versions are numbered from kStretchFirstVersion. */
    void GetStretchMenuItems(std::vector<SMenuItemInfo>& items);
    /** Carries out the item of the value at the length; true when the cue was loaded again as asked. */
    bool PerformStretchAction(long value, const STime& length);
    long GetStretchValueInUse() const { return m_lStretchInUse; }
    void SetStretchDialogMaker(StretchDialogMaker maker) { m_StretchDialogMaker = std::move(maker); }

private:
    /** The jukebox plays the same cue again once it is loaded again. */
    void ReplayWhileJukeboxPlays();

    SCuratorController& m_Curator;
    std::map<long, SStretchSettings> m_StretchVersions;
    long m_lStretchInUse = kStretchOriginal;
    StretchDialogMaker m_StretchDialogMaker;
};
