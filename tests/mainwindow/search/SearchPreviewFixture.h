#pragma once
// The search panel's preview tests share this: the real window with Night Drive previewed in
// the search panel, keys typed into the length field, menus read as a user sees them, and a
// recorder of the broadcaster's messages.

#include "mainwindow/MasterWindowFixture.h"

#include <algorithm>
#include <numeric>

#include "app/host/SPluginManager.h"
#include "app/shell/store/SProgramStoreCollaborators.h"
#include "curator/controller/SCuratorController.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/manager/SLibraryMgr.h"
#include "mainwindow/PeerMouse.h"
#include "mainwindow/mixes/SMixControlDlg.h"
#include "platform/process/AppLauncher.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "store/account/SAccountMgr.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "store/services/SStoreCollaborators.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SModalBox.h"
#include "library/manager/SStoreServices.h"
#include "curator/controller/SCuratorHost.h"
#include "app/controllers/SProjectController.h"
/** One item of a menu as a user sees it. */
struct MenuLine
{
    int id;
    std::string text;
    bool enabled;
    bool ticked;
    bool operator==(const MenuLine& o) const
    {
        return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked;
    }
};

inline std::ostream& operator<<(std::ostream& out, const MenuLine& line)
{
    return out << "{" << line.id << " " << line.text << (line.enabled ? "" : " disabled") << (line.ticked ? " ticked" : "")
               << "}";
}

/** The menu's lines in order; a separator is id 0 with the text "-". */
inline std::vector<MenuLine> Lines(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            lines.push_back({0, "-", false, false});
        else
            lines.push_back({item.itemID, item.text.toStdString(), item.isEnabled, item.isTicked});
    }
    return lines;
}

/** Records the broadcaster's messages while it lives. */
struct HeardMessages : RecordingListener
{
    HeardMessages() { SBroadcast::Get()->AddListener(this); }
    ~HeardMessages() override { SBroadcast::Get()->RemoveListener(this); }
    HeardMessages(const HeardMessages&) = delete;
    HeardMessages& operator=(const HeardMessages&) = delete;
};

class SearchPreviewTest : public MasterWindowTest
{
protected:
    void TearDown() override
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SStoreCollaborators::Set(nullptr);
        platform::SetAppLauncher(nullptr);
        MasterWindowTest::TearDown();
    }

    /** The window with its first document, the search panel in front and Night Drive previewed. */
    SStoreComponent& StartPreviewing(int width = 1300, int height = 700)
    {
        SMasterWindow& window = Start(width, height, true);
        EXPECT_TRUE(ReadyCue(road::kNightDriveId, m_Cue));
        window.ShowStore(false);
        Flush();
        SStoreComponent& panel = *window.GetSearchPanel();
        SelectCue(panel, road::kNightDriveId);
        return panel;
    }

    /** Clicks the cue's row through the window's peer and waits until the panel shows its element. */
    void SelectCue(SStoreComponent& panel, long id)
    {
        const int row = panel.GetResults().GetTableModel().FindItem(id);
        ASSERT_GE(row, 0);
        juce::TableListBox& table = panel.GetResults().GetTable();
        const juce::Rectangle<int> cell = table.getCellPosition(SStoreTableModel::kColumnName, row, true);
        PeerMouse(*m_pWindow).Click(table, cell.getCentre());
        ASSERT_TRUE(PumpUntil([&] {
            return panel.GetCurator().GetSmartElement() != nullptr &&
                   panel.GetPreview().GetVariationCombo().getNumItems() > 0;
        }));
        Flush();
    }

    /**
        Types the text into the length field as the peer hands keys to it (whichever component
        has the keyboard focus), replacing what it shows, and presses Return.
    */
    static void TypeLength(SStoreComponent& panel, const juce::String& text)
    {
        STimeEdit& field = panel.GetPreview().GetLengthField();
        field.selectAll();
        for (const juce::juce_wchar c : text)
            field.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        Drain();
    }

    static void Drain()
    {
        bool delivered = false;
        juce::MessageManager::callAsync([&delivered] { delivered = true; });
        ASSERT_TRUE(PumpUntil([&delivered] { return delivered; }));
    }

    static double Seconds(const STime& t) { return t.GetSeconds(); }

    /** Previews the cue as given (a copy that says it is not owned, say), as a new selection would. */
    static void PreviewAs(SStoreComponent& panel, const SCueInfo& cue)
    {
        panel.GetCurator().SetCueInfo(SCueInfo(), panel.GetCurator().GetTargetLength());
        panel.GetCurator().SetCueInfo(cue, panel.GetCurator().GetTargetLength());
        panel.CueChanged();
        Flush();
    }

    /** The elements of the document's group tracks (each inserted cue is one). */
    static size_t ElementCount(SProjectController& document)
    {
        SSeqTrack::TrackList groups;
        document.GetProjectData()->GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        size_t n = 0;
        for (const auto& track : groups)
            if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()))
                n += group->GetElementList().size();
        return n;
    }

    SCueInfo m_Cue;
};
