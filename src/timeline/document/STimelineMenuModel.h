#pragma once
// The document tab's right-click menus as plain data: which entries a menu id shows for a
// given state of the document, built without a window and turned into a popup menu apart.

#include <map>
#include <vector>

#include "JuceHeader.h"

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

    /** The fixed entries; the value is the entry's menu id. */
    enum eContextMenuItem : std::int32_t
    {
        kItemAddTrack = 1,
        kItemRemoveTrack = 2,
        kItemDuplicateTrack = 3,
        kItemRenameTrack = 4,
        kItemSoloTrack = 5,
        kItemMuteTrack = 6,
        kItemLockTrack = 7,
        kItemAddMarker = 8,
        kItemRemoveMarker = 9,
        kItemRenameMarker = 10,
        kItemRemoveVolumePoint = 11,
        kItemAddVolumePoint = 12,
        kItemClearVolumePoints = 13,
        kItemAddMood = 14,
        kItemDelete = 15,
        kItemCut = 16,
        kItemCopy = 17,
        kItemPaste = 18,
        kItemDuplicate = 19,
        kItemSmartExtend = 20,
        kItemSmartRazor = 21,
        kItemTrimStart = 22,
        kItemTrimEnd = 23,
        kItemRazorAtLocator = 24,
        kItemCycleHitFile = 25,
        kItemShowInSearch = 26,
        kItemRippleDelete = 27,
        kItemCloseGaps = 28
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

    /** One entry: a fixed or generated item, a separator or a sub-menu. */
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
        std::vector<Entry> children;
    };

    /** How a fixed item stands now; the text, when not empty, replaces the item's own. */
    struct ItemState
    {
        bool enabled = true;
        bool ticked = false;
        juce::String text;
    };

    struct HitSet
    {
        juce::String name;
        std::vector<juce::String> files;
    };

    /** Everything the menus show of a document. */
    struct State
    {
        /** Fixed items not listed are enabled, not ticked, with their own text. */
        std::map<int, ItemState> items;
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
    /**
        The own text of a fixed item ("Lock Track" for 7); an item that is a command of the tab
        (Add, Remove, Duplicate and Solo Track, Add Mood, Delete, Cut, Copy, Paste, Duplicate,
        Smart Extend, Smart Razor, the trims, Razor At Locator, Cycle Hit File, Ripple Delete,
        Close Gaps) has the command's name in the command table.
    */
    static juce::String ItemText(int item);
    /** The tab command a fixed item is, whose name, rules and action the item takes; 0 for the others. */
    static juce::CommandID CommandOf(int item);
    /** The toolkit's popup menu of the entries. */
    static juce::PopupMenu ToPopupMenu(const std::vector<Entry>& entries);

    /** Which range a chosen id lies in, and its index there. */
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
