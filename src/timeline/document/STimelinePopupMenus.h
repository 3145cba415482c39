#pragma once
// The document tab's right-click menus: the state of a menu's entries (its commands as the
// tab answers them, the generated lists from the controllers), the modal popup menu, and the
// action of the chosen entry; the two rename prompts. The tab owns it and routes its panes'
// menu requests here; a fixed entry is performed as the tab performs its command, through the
// tab's command table on the tab's own controllers.

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "assembly/blocking/SLayerMix.h"
#include "timeline/document/STimelineMenuModel.h"
#include "timeline/headers/STimelineContextMenus.h"

class SJuceTimelineView;
class SMixParam;
class SSeqElementSmart;

class STimelinePopupMenus : public STimelineContextMenus
{
public:
    explicit STimelinePopupMenus(SJuceTimelineView& tab) noexcept : m_Tab(tab) {}
    STimelinePopupMenus(const STimelinePopupMenus&) = delete;
    STimelinePopupMenus& operator=(const STimelinePopupMenus&) = delete;

    /** The tab's panes' menu requests (lanes, ruler, header column) routed to ShowContextMenu. */
    void Wire();

    /**
        Builds the menu of the id (STimelineMenuModel) from the document's state, shows it
        modally at the mouse (the point is not used) and acts on the choice once it closed.
        Returns the chosen id, 0 when dismissed or when the tab closed meanwhile.
    */
    int ShowContextMenu(int menuId, juce::Point<int> point);
    /** The header column's request. */
    void ShowContextMenu(long menuId, const juce::MouseEvent& event) override;
    /** The entries' state of a menu: its commands, the bin's files, the hit sets, moods and versions. */
    STimelineMenuModel::State GetMenuState(int menuId);
    /**
        A command's item as the tab answers the command (its name now, active, ticked) with the
        names of its keys; disabled without a document or for an id the tab does not answer.
    */
    STimelineMenuModel::ItemState GetMenuItem(juce::CommandID command);
    /** Acts on a chosen id: a command of the tab, then the four generated ranges; 0 and others do nothing. */
    void RespondToContextMenu(int id);
    void RespondToInsertOpenFile(int index);
    /** 100 × set + file: replaces the one selected element's hit, or inserts at the last click with none selected. */
    void RespondToAddHitFile(int index);
    void RespondToChangeMoodItem(int index);
    void RespondToChangeVariationItem(int index);
    /** Insert Hit File: with no element selected, or one whose file is a hit. */
    bool EnableAddHitFile() const;
    /** Renames the one selected audio track through the rename-track prompt. */
    void OnRenameTrack();
    /** Renames the selected marker through the text prompt. */
    void OnRenameMarker();

    /** The rename-track prompt: gets the current name, leaves the new one, true when confirmed. */
    using RenameTrackPrompt = std::function<bool(juce::String& name)>;
    /** Replaces the stand-in prompt (the text prompt titled "Rename Track"); empty restores it. */
    static void SetRenameTrackPrompt(RenameTrackPrompt prompt);

private:
    std::shared_ptr<SSeqElementSmart> GetSingleSelectedCue() const;
    std::shared_ptr<SMixParam> GetSingleSelectedMix() const;

    SJuceTimelineView& m_Tab;
    /** The mixes the last Change Mood menu listed, read when a mood is chosen. */
    std::vector<SLayerMix> m_MoodList;
};
