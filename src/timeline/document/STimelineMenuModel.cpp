/*
 * Turns a menu id and a snapshot of the document's state into a list of entries, and later turns
 * the id the user chose back into a kind and an index. Rows gives the fixed layout of a menu;
 * Build walks it, asking the command table for names and the State for everything that varies, and
 * ToPopupMenu copies the result into a JUCE menu. Classify is the inverse of the numbering used
 * while building, so the id arithmetic here and the range constants in the header must change
 * together.
 */
#include "timeline/document/STimelineMenuModel.h"

#include "timeline/document/STimelineCommandTable.h"

#include <algorithm>

namespace
{
using MenuModel = STimelineMenuModel;
using Entry = MenuModel::Entry;

/** A row of a menu: a command of the tab (its id), a separator (0) or one of the sub-menus (negative). */
constexpr int kSep = 0;
constexpr int kSubOpenFile = -1;
constexpr int kSubHitFile = -2;
constexpr int kSubMood = -3;
constexpr int kSubVariation = -4;

// The position in the outer list is the menu id, so a new menu must be inserted at the place its
// enum value names. The sign of a number tells its sort: positive is a command, zero a separator,
// negative a sub-menu. CommandsOf relies on that sign, and Build switches on the exact values.
const std::vector<int>& Rows(int menuId)
{
    using T = STimelineCommandTable;
    static const std::vector<std::vector<int>> rows = {
        /* 0 */
        {T::kAddTrack, T::kRemoveTrack, T::kDuplicateTrack, kSep, T::kRenameTrack, T::kSoloTrack, T::kMuteTrack,
         T::kLockOrUnlockTrack},
        /* 1 */ {T::kAddTrack},
        /* 2 */ {T::kAddMarkerAtClick},
        /* 3 */ {T::kRemoveMarker, T::kRenameMarker},
        /* 4 */ {T::kRemoveVolumePoint, T::kClearVolumePoints},
        /* 5 */ {T::kAddVolumePointAtClick, T::kClearVolumePoints},
        /* 6 */ {T::kAddMood, kSubMood, T::kDelete},
        /* 7 */
        {T::kPaste, kSep, T::kAddVolumePointAtClick, T::kClearVolumePoints, kSep, kSubOpenFile, kSubHitFile},
        /* 8 */ {T::kPaste, kSep, T::kRemoveVolumePoint, T::kClearVolumePoints, kSep, kSubOpenFile, kSubHitFile},
        /* 9 */
        {T::kCut, T::kCopy, T::kPaste, kSep, T::kDelete, T::kDuplicate, kSep, T::kAddVolumePointAtClick,
         T::kClearVolumePoints, kSep, T::kSmartExtend, T::kSmartRazor, kSep, T::kTrimStart, T::kTrimEnd,
         T::kRazorAtLocator, kSep, kSubVariation, kSep, T::kCycleHitFile, kSubHitFile, kSep, T::kShowInSearch},
        /* 10 */
        {T::kCut, T::kCopy, T::kPaste, kSep, T::kDelete, T::kDuplicate, kSep, T::kRemoveVolumePoint,
         T::kClearVolumePoints, kSep, T::kSmartExtend, T::kSmartRazor, kSep, T::kTrimStart, T::kTrimEnd,
         T::kRazorAtLocator, kSep, T::kCycleHitFile, kSubHitFile, kSep, T::kShowInSearch},
        /* 11 */
        {T::kCut, T::kCopy, T::kPaste, kSep, T::kDelete, T::kRippleDelete, T::kCloseGaps, kSep, T::kSmartExtend,
         T::kSmartRazor, kSep, T::kTrimStart, T::kTrimEnd, T::kRazorAtLocator},
        /* 12 */
        {T::kPaste, kSep, T::kDelete, T::kRippleDelete, kSep, T::kSmartExtend, T::kSmartRazor, kSep, T::kTrimStart,
         T::kTrimEnd, T::kRazorAtLocator},
    };
    // The function returns a reference, so the empty answer for an id out of range has to be an
    // object that outlives the call.
    static const std::vector<int> none;
    return menuId >= 0 && menuId < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(menuId)] : none;
}

Entry Item(int id, const juce::String& text, bool enabled, bool ticked)
{
    Entry entry;
    entry.id = id;
    entry.text = text;
    entry.enabled = enabled;
    entry.ticked = ticked;
    return entry;
}

// The id stays 0 because a sub-menu only opens its children and is not a choice itself. The
// children are taken by value, so callers can move their list in.
Entry SubMenu(const juce::String& text, bool enabled, std::vector<Entry> children)
{
    Entry entry;
    entry.kind = Entry::kSubMenu;
    entry.text = text;
    entry.enabled = enabled;
    entry.children = std::move(children);
    return entry;
}

// The id of an entry is the range base plus its position in openFiles, so the third file gets
// 10002. RespondToInsertOpenFile looks the file up by that same position, which is why the order
// must match the list the names were taken from.
Entry TimelineMenuModelOpenFiles(const MenuModel::State& state)
{
    std::vector<Entry> children;
    // The cap keeps ids inside this range: the last possible one is 19999, and one more would be
    // read as the first hit file.
    const size_t count = std::min(state.openFiles.size(), static_cast<size_t>(MenuModel::kRangeSize));
    for (size_t i = 0; i < count; ++i)
        children.push_back(Item(MenuModel::kInsertOpenFileBase + static_cast<int>(i), state.openFiles[i], true, false));
    return SubMenu("Insert Open File", true, std::move(children));
}

// Two levels of menu share one range of ids: the set number counts in hundreds and the file number
// in ones. File 5 of set 2, both from zero, gets 20000 + 200 + 5 = 20205. With both counts capped
// at 100, the highest id is 29999, just below the moods.
Entry HitFiles(const MenuModel::State& state)
{
    std::vector<Entry> sets;
    const size_t setCount = std::min(state.hitSets.size(), static_cast<size_t>(MenuModel::kMaxHitSets));
    for (size_t k = 0; k < setCount; ++k)
    {
        const MenuModel::HitSet& set = state.hitSets[k];
        std::vector<Entry> files;
        const size_t fileCount = std::min(set.files.size(), static_cast<size_t>(MenuModel::kMaxHitFiles));
        for (size_t j = 0; j < fileCount; ++j)
            files.push_back(Item(MenuModel::kInsertHitFileBase + MenuModel::kMaxHitFiles * static_cast<int>(k) + static_cast<int>(j),
                                 set.files[j], true, false));
        sets.push_back(SubMenu(set.name, true, std::move(files)));
    }
    return SubMenu("Insert Hit File", state.hitFilesEnabled, std::move(sets));
}

// A custom mood takes the tick away from the listed moods, even if moodIndex points at one of
// them, and is added as a ticked entry after them. With three moods it gets id 30003, an index one
// past the end of the mood list.
Entry Moods(const MenuModel::State& state)
{
    std::vector<Entry> children;
    const size_t count = std::min(state.moods.size(), static_cast<size_t>(MenuModel::kRangeSize));
    for (size_t i = 0; i < count; ++i)
        children.push_back(Item(MenuModel::kChangeMoodBase + static_cast<int>(i), state.moods[i], true,
                                static_cast<int>(i) == state.moodIndex && !state.customMood));
    if (state.customMood && count < static_cast<size_t>(MenuModel::kRangeSize))
        children.push_back(Item(MenuModel::kChangeMoodBase + static_cast<int>(count), state.customMoodName, true, true));
    return SubMenu("Change Mood", true, std::move(children));
}

// Unlike the moods, the tick here follows versionIndex alone: the custom variation is ticked when
// that index equals the number of versions. With four versions, index 4 ticks the custom entry,
// whose id is 40004.
Entry Variations(const MenuModel::State& state)
{
    std::vector<Entry> children;
    const size_t count = std::min(state.versions.size(), static_cast<size_t>(MenuModel::kRangeSize));
    for (size_t i = 0; i < count; ++i)
        children.push_back(Item(MenuModel::kChangeVariationBase + static_cast<int>(i), state.versions[i], true,
                                static_cast<int>(i) == state.versionIndex));
    // The custom variation follows the versions; a cue without versions lists nothing.
    if (count > 0 && state.customVariation && count < static_cast<size_t>(MenuModel::kRangeSize))
        children.push_back(Item(MenuModel::kChangeVariationBase + static_cast<int>(count), state.customVariationName, true,
                                static_cast<int>(count) == state.versionIndex));
    // Read before the call, since the order in which arguments are evaluated is not fixed and the
    // move could empty the list first.
    const bool listed = !children.empty();
    return SubMenu("Change Variation", listed, std::move(children));
}

void AddToPopup(juce::PopupMenu& menu, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries)
    {
        switch (entry.kind)
        {
        case Entry::kSeparator:
            menu.addSeparator();
            break;
        case Entry::kItem:
            menu.addItem(SCommandMenuItem{entry.enabled, entry.ticked, entry.text, entry.keys}.ToPopupItem(entry.id));
            break;
        case Entry::kSubMenu:
        {
            juce::PopupMenu sub;
            // Each level is filled completely before it is attached to its parent, so the
            // recursion follows the nesting of the entries, such as hit files inside their sets.
            AddToPopup(sub, entry.children);
            menu.addSubMenu(entry.text, sub, entry.enabled);
            break;
        }
        }
    }
}
} // namespace

// Tells the caller which command states to collect before calling Build. Separators and sub-menus
// are dropped by their sign, and an unknown menu id gives an empty list.
std::vector<juce::CommandID> STimelineMenuModel::CommandsOf(int menuId)
{
    std::vector<juce::CommandID> commands;
    for (const int row : Rows(menuId))
        if (row > 0)
            commands.push_back(row);
    return commands;
}

std::vector<STimelineMenuModel::Entry> STimelineMenuModel::Build(int menuId, const State& state)
{
    std::vector<Entry> entries;
    for (const int row : Rows(menuId))
    {
        switch (row)
        {
        case kSep:
        {
            Entry separator;
            separator.kind = Entry::kSeparator;
            entries.push_back(separator);
            break;
        }
        case kSubOpenFile:
            entries.push_back(TimelineMenuModelOpenFiles(state));
            break;
        case kSubHitFile:
            entries.push_back(HitFiles(state));
            break;
        case kSubMood:
            // Without a mood to change, the sub-menu is left out altogether, whereas the hit file
            // and variation sub-menus stay visible and are only disabled.
            if (state.moodShown)
                entries.push_back(Moods(state));
            break;
        case kSubVariation:
            entries.push_back(Variations(state));
            break;
        default:
        {
            // A command missing from the state keeps the defaults of ItemState. The state's text
            // wins over the table's name, which lets an item such as the track lock change its
            // wording with the document.
            ItemState item;
            if (const auto found = state.items.find(row); found != state.items.end())
                item = found->second;
            const STimelineCommandTable::Row* command = STimelineCommandTable::Find(row);
            const juce::String name = command != nullptr ? juce::String(command->name) : juce::String();
            Entry entry = Item(row, item.text.isEmpty() ? name : item.text, item.enabled, item.ticked);
            entry.keys = item.keys;
            entries.push_back(std::move(entry));
            break;
        }
        }
    }
    return entries;
}

juce::PopupMenu STimelineMenuModel::ToPopupMenu(const std::vector<Entry>& entries)
{
    juce::PopupMenu menu;
    AddToPopup(menu, entries);
    return menu;
}

// For a command, index receives the id itself; for a generated entry, the offset from its range
// base, so 20205 gives kChoiceHitFile and 205. Id 0, which JUCE returns for a dismissed menu, and
// any unmatched id give kChoiceNone with index -1.
STimelineMenuModel::eChoice STimelineMenuModel::Classify(int id, int& index)
{
    index = -1;
    // Commands are looked up first, so a command id inside one of the generated ranges would hide
    // the entry with that number.
    if (id != 0 && STimelineCommandTable::Find(id) != nullptr)
        return index = id, kChoiceItem;
    const struct
    {
        int base;
        eChoice choice;
    } ranges[] = {{kInsertOpenFileBase, kChoiceOpenFile},
                  {kInsertHitFileBase, kChoiceHitFile},
                  {kChangeMoodBase, kChoiceMood},
                  {kChangeVariationBase, kChoiceVariation}};
    for (const auto& range : ranges)
        if (id >= range.base && id < range.base + kRangeSize)
            return index = id - range.base, range.choice;
    return kChoiceNone;
}
