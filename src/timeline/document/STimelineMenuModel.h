#pragma once
// The document tab's right-click menus as plain data: which entries a menu id shows for a
// given state of the document, built without a window and turned into a popup menu apart.
// Every fixed entry is a command of the tab's command table under its command id; the
// generated entries (open files, hit files, moods, variations) take ids in ranges of their own.

#include <map>
#include <vector>

#include "JuceHeader.h"
#include "ui/commands/SCommandMenuItem.h"

class STimelineMenuModel
{
public:
    /** Which right-click menu to build. */
    enum eContextMenuID : std::int32_t
    {
        kMenuTrackHeader = 0,
        kMenuBelowHeaders = 1,
        kMenuAddMarker = 2,
        kMenuMarker = 3,
        kMenuVolumeSelected = 4,
        kMenuVolume = 5,
        kMenuMix = 6,
        kMenuLaneEmpty = 7,
        kMenuLaneVolumeSelected = 8,
        kMenuElement = 9,
        kMenuElementVolumeSelected = 10,
        kMenuElementsOneTrack = 11,
        kMenuElementsTracks = 12,
        kMenuCount = 13
    };

    /** The first ids of the generated entries; each range holds 10000. */
    static constexpr int kInsertOpenFileBase = 10000;
    static constexpr int kInsertHitFileBase = 20000;
    static constexpr int kChangeMoodBase = 30000;
    static constexpr int kChangeVariationBase = 40000;
    static constexpr int kRangeSize = 10000;
    /** Hit-file sets and files per set; a file's id is 20000 + 100 × set + file. */
    static constexpr int kMaxHitSets = 100;
    static constexpr int kMaxHitFiles = 100;

    /** One entry: a command, a generated item, a separator or a sub-menu. */
    struct Entry
    {
        enum Kind
        {
            kItem,
            kSeparator,
            kSubMenu
        };
        Kind kind = kItem;
        int id = 0;
        juce::String text;
        bool enabled = true;
        bool ticked = false;
        /** The names of a command's keys. */
        juce::String keys;
        std::vector<Entry> children;
    };

    /** How a command's item stands now, as the tab answers the command; an empty text is the command's name. */
    using ItemState = SCommandMenuItem;

    struct HitSet
    {
        juce::String name;
        std::vector<juce::String> files;
    };

    /** Everything the menus show of a document. */
    struct State
    {
        /** By command id; commands not listed are enabled, not ticked, with their names and no keys. */
        std::map<juce::CommandID, ItemState> items;
        /** The bin's sound files by display name. */
        std::vector<juce::String> openFiles;
        std::vector<HitSet> hitSets;
        bool hitFilesEnabled = true;
        /** Change Mood: only with exactly one mix point selected. */
        bool moodShown = false;
        std::vector<juce::String> moods;
        int moodIndex = -1;
        bool customMood = false;
        juce::String customMoodName;
        /** Change Variation: the versions of the one selected assembled cue. */
        std::vector<juce::String> versions;
        int versionIndex = -1;
        bool customVariation = false;
        juce::String customVariationName;
    };

    /** The entries of a menu id for the state; an id outside 0 to 12 gives no entries. */
    static std::vector<Entry> Build(int menuId, const State& state);
    /** The commands a menu id shows, in its order; none for an id outside 0 to 12. */
    static std::vector<juce::CommandID> CommandsOf(int menuId);
    /** The toolkit's popup menu of the entries. */
    static juce::PopupMenu ToPopupMenu(const std::vector<Entry>& entries);

    /** Which range a chosen id lies in, and its index there (a command: its id). */
    enum eChoice
    {
        kChoiceNone,
        kChoiceItem,
        kChoiceOpenFile,
        kChoiceHitFile,
        kChoiceMood,
        kChoiceVariation
    };
    static eChoice Classify(int id, int& index);
};
