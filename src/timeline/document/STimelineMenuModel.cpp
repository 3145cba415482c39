#include "timeline/document/STimelineMenuModel.h"

#include "timeline/document/STimelineCommandTable.h"

#include <algorithm>

namespace
{
using MenuModel = STimelineMenuModel;
using Entry = MenuModel::Entry;

/** A row of a menu: a fixed item, a separator (0) or one of the sub-menus (negative). */
constexpr int kSep = 0;
constexpr int kSubOpenFile = -1;
constexpr int kSubHitFile = -2;
constexpr int kSubMood = -3;
constexpr int kSubVariation = -4;

const std::vector<int>& Rows(int menuId)
{
    static const std::vector<std::vector<int>> rows = {
        /* 0 */ {1, 2, 3, kSep, 4, 5, 6, 7},
        /* 1 */ {1},
        /* 2 */ {8},
        /* 3 */ {9, 10},
        /* 4 */ {11, 13},
        /* 5 */ {12, 13},
        /* 6 */ {14, kSubMood, 15},
        /* 7 */ {18, kSep, 12, 13, kSep, kSubOpenFile, kSubHitFile},
        /* 8 */ {18, kSep, 11, 13, kSep, kSubOpenFile, kSubHitFile},
        /* 9 */
        {16, 17, 18, kSep, 15, 19, kSep, 12, 13, kSep, 20, 21, kSep, 22, 23, 24, kSep, kSubVariation, kSep, 25,
         kSubHitFile, kSep, 26},
        /* 10 */
        {16, 17, 18, kSep, 15, 19, kSep, 11, 13, kSep, 20, 21, kSep, 22, 23, 24, kSep, 25, kSubHitFile, kSep, 26},
        /* 11 */ {16, 17, 18, kSep, 15, 27, 28, kSep, 20, 21, kSep, 22, 23, 24},
        /* 12 */ {18, kSep, 15, 27, kSep, 20, 21, kSep, 22, 23, 24},
    };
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

Entry SubMenu(const juce::String& text, bool enabled, std::vector<Entry> children)
{
    Entry entry;
    entry.kind = Entry::kSubMenu;
    entry.text = text;
    entry.enabled = enabled;
    entry.children = std::move(children);
    return entry;
}

Entry TimelineMenuModelOpenFiles(const MenuModel::State& state)
{
    std::vector<Entry> children;
    const size_t count = std::min(state.openFiles.size(), static_cast<size_t>(MenuModel::kRangeSize));
    for (size_t i = 0; i < count; ++i)
        children.push_back(Item(MenuModel::kInsertOpenFileBase + static_cast<int>(i), state.openFiles[i], true, false));
    return SubMenu("Insert Open File", true, std::move(children));
}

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
            menu.addItem(entry.id, entry.text, entry.enabled, entry.ticked);
            break;
        case Entry::kSubMenu:
        {
            juce::PopupMenu sub;
            AddToPopup(sub, entry.children);
            menu.addSubMenu(entry.text, sub, entry.enabled);
            break;
        }
        }
    }
}
} // namespace

juce::String STimelineMenuModel::ItemText(int item)
{
    if (const STimelineCommandTable::Row* command = STimelineCommandTable::Find(CommandOf(item)))
        return command->name;
    // The items that are no command of the tab (null: the command's name).
    static const char* const texts[] = {"",
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        "Rename Track",
                                        nullptr,
                                        "Mute Track",
                                        "Lock Track",
                                        "Add Marker",
                                        "Remove Marker",
                                        "Rename Marker",
                                        "Remove Volume Point",
                                        "Add Volume Point",
                                        "Clear Volume Points",
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        "Show In Search",
                                        nullptr,
                                        nullptr};
    return item >= kItemAddTrack && item <= kItemCloseGaps && texts[item] != nullptr ? juce::String(texts[item])
                                                                                     : juce::String();
}

juce::CommandID STimelineMenuModel::CommandOf(int item)
{
    using T = STimelineCommandTable;
    switch (item)
    {
    case kItemAddTrack: return T::kAddTrack;
    case kItemRemoveTrack: return T::kRemoveTrack;
    case kItemDuplicateTrack: return T::kDuplicateTrack;
    case kItemSoloTrack: return T::kSoloTrack;
    case kItemAddMood: return T::kAddMood;
    case kItemCycleHitFile: return T::kCycleHitFile;
    case kItemDelete: return T::kDelete;
    case kItemCut: return T::kCut;
    case kItemCopy: return T::kCopy;
    case kItemPaste: return T::kPaste;
    case kItemDuplicate: return T::kDuplicate;
    case kItemSmartExtend: return T::kSmartExtend;
    case kItemSmartRazor: return T::kSmartRazor;
    case kItemTrimStart: return T::kTrimStart;
    case kItemTrimEnd: return T::kTrimEnd;
    case kItemRazorAtLocator: return T::kRazorAtLocator;
    case kItemRippleDelete: return T::kRippleDelete;
    case kItemCloseGaps: return T::kCloseGaps;
    default: return 0;
    }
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
            if (state.moodShown)
                entries.push_back(Moods(state));
            break;
        case kSubVariation:
            entries.push_back(Variations(state));
            break;
        default:
        {
            ItemState item;
            if (const auto found = state.items.find(row); found != state.items.end())
                item = found->second;
            entries.push_back(Item(row, item.text.isEmpty() ? ItemText(row) : item.text, item.enabled, item.ticked));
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

STimelineMenuModel::eChoice STimelineMenuModel::Classify(int id, int& index)
{
    index = -1;
    if (id >= kItemAddTrack && id <= kItemCloseGaps)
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
