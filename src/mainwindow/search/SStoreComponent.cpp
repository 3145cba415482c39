/*
 * Runs the cue search panel, tying the filters, the preview and the result table to one Curator
 * controller and one search state. Typed text goes into the state at once and is searched for
 * after a delay; a row chosen by click, arrow or letter ends in SetupCueProperties. The
 * controller's notifications arrive once Initialize has registered the panel, and the player
 * drives the same controller through the transport methods. While m_bBusy is set the panel is
 * changing its own controls, and their reports are ignored. Timers put off the search, forget the
 * type-ahead letters and reselect the cue after a database refresh.
 */
#include "mainwindow/search/SStoreComponent.h"

#include <algorithm>
#include <cmath>

#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/host/SPluginManager.h"
#include "curator/controller/SCuratorHost.h"
#include "curator/search/SCuratorSearch.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/curator/SWindowCurator.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** Below this play time a rewind goes to the previous cue. */
constexpr double kStoreComponentRewindSeconds = 1.0;

void StoreComponentLog(const char* text)
{
    // Without a log file the text is dropped.
    if (SLogFile* log = SLogFile::Get())
        log->LogDate(SString(juce::String(text)));
}

/**
    What the search box lets in: no control characters (a pasted tab or line break would only
    make a search that finds nothing), and at most the panel's length in all.
*/
class SearchBoxInputFilter final : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override
    {
        juce::String kept;
        for (const juce::juce_wchar c : newInput)
            if (c >= 0x20 && c != 0x7f)
                kept += juce::String::charToString(c);
        // The selected text is about to be replaced by the input, so it does not count as taken.
        // Were the limit 100, a box with 95 characters, 10 of them selected, would have room for
        // 15. A box already over the limit gives a negative room, which the max turns into an
        // empty insertion.
        const int room = SStoreComponent::kMaxSearchLength -
                         (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
        return kept.substring(0, std::max(0, room));
    }
};
} // namespace

// ----- construction -----

SStoreComponent::SStoreComponent(SCuratorHost* host, SWindowCurator& curator)
    : STransportInterface(kSearchPanel), SMultiTimer(kTimerCount), m_pHost(host), m_Curator(curator.GetController()),
      m_Search(curator.GetSearchState()), m_Filters(*this, m_Curator, m_Search), m_Preview(*this, m_Curator, host),
      m_Results(*this, m_Curator)
{
    StoreComponentLog("Store window create...");
    setName("Search");
    setWantsKeyboardFocus(true);
    StoreComponentLog("Store window create controls");

    m_SearchBox.setTextToShowWhenEmpty("Search...", kDimTextColor);
    m_SearchBox.setInputFilter(new SearchBoxInputFilter(), true); // NOLINT: the box owns its filter
    m_SearchBox.setTooltip("Enter search criteria");
    m_SearchBox.addListener(this);
    addAndMakeVisible(m_SearchBox);
    // The parts cover the panel; what lies under none of their controls is the panel's.
    addAndMakeVisible(m_Filters);
    addAndMakeVisible(m_Preview);
    addAndMakeVisible(m_Results);
    // The table's arrows and letters are the panel's (the next cue, the type-ahead).
    m_Results.GetTable().addKeyListener(this);

    // Setting the size calls resized(), which lays out the box and the parts, so it comes after
    // they have been added.
    setSize(600, 400);
    StoreComponentLog("Store window create done");
}

SStoreComponent::~SStoreComponent()
{
    // The search is cancelled before the wait, so the panel does not sit out a whole search. The
    // wait itself must come before the members are destroyed, and the scope settings are read from
    // boxes that still exist here.
    CancelComingSearch();
    m_pSearchWorker->Wait();
    SaveScopeSettings();
    // From here on the controller holds no pointer to the panel being destroyed.
    m_Curator.SetNotificationTarget(nullptr);
    m_Results.GetTable().removeKeyListener(this);
    DeleteFocusedMessage();
}

void SStoreComponent::Initialize()
{
    StoreComponentLog("Store window initialize...");
    // Registered first, so changes made by the following steps already reach the panel.
    m_Curator.SetNotificationTarget(this);
    m_Preview.SetUseOriginalLength(m_Curator.IsLengthChangeable());
    SetupCueElements();
    AppModeChange();
    m_Preview.UpdateInsertMenu(false);
    // Cleared after the set-up, so nothing saved during it can be reached with Back.
    m_Curator.GetSearchHistory().ClearHistory();
    ClearCueListSelection();
    UpdatePurchaseButtons();
    // The size has not changed, so the toolkit would not call this by itself, yet the layout also
    // depends on whether the pro licences box is there.
    resized();
}

// ----- layout -----

void SStoreComponent::resized()
{
    m_SearchBox.setBounds(14, 12, 104, 26);
    const bool wide = IsWideLayout();
    // Each part gets the panel's full bounds, so the fixed positions in the parts are panel
    // coordinates. The bounds must be set before LayOut, as the result table works out its sizes
    // from its own width and height.
    for (juce::Component* part : {static_cast<juce::Component*>(&m_Filters), static_cast<juce::Component*>(&m_Preview),
                                  static_cast<juce::Component*>(&m_Results)})
        part->setBounds(getLocalBounds());
    m_Filters.LayOut(wide);
    m_Preview.LayOut(wide, m_Filters.HasProLicensesBox());
    m_Results.LayOut(wide);
}

void SStoreComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kDarkBackgroundColor);
    const bool wide = IsWideLayout();
    m_Filters.PaintBands(g);
    // Set again because PaintBands draws with the same graphics context and may leave another
    // colour in it.
    g.setColour(kDarkBackgroundColor);
    g.fillRect(wide ? 210 : 200, 0, 1, 305);
    g.fillRect(wide ? 417 : 340, 0, 1, getHeight());
    m_Preview.PaintBands(g, wide, m_Filters.HasProLicensesBox());
}

// ----- focus and the player -----

void SStoreComponent::GotFocused()
{
    if (m_pHost != nullptr)
        m_pHost->ShowInspectorStore();
    m_Curator.Focused();
    PlayerFocused();
}

void SStoreComponent::StartPlaying(bool start)
{
    // With false nothing is started; the broadcast still goes out, so listeners can read the play
    // state again.
    if (start)
        m_Curator.StartPlaying();
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::StopPlaying(bool leavePlaying)
{
    // With leavePlaying the sound goes on and just the broadcast is sent.
    if (!leavePlaying)
        m_Curator.StopPlaying();
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::OnPlay(bool fromStart)
{
    // The position is moved before the start, so no sound is heard from the old place.
    if (fromStart)
        m_Curator.LocatePlayPos(0.0f);
    StartPlaying(true);
}

void SStoreComponent::OnPlayPressed(bool fromStart)
{
    // While playing, fromStart has no effect: Shift and Space stop the preview just as Space does.
    if (m_Curator.IsPlaying())
        StopPlaying(false);
    else
        OnPlay(fromStart);
}

void SStoreComponent::OnVolumeChanged(float position)
{
    m_Curator.SetVolume(position);
}

float SStoreComponent::GetPlaybackVolume()
{
    return m_Curator.GetVolume();
}

// ----- the player, the meters and buying -----

void SStoreComponent::OnRewindPressed()
{
    // At 0.4 seconds a rewind selects the previous cue; at 1.0 seconds or later it returns to the
    // start of the same cue. When there is no previous row, the early rewind does nothing.
    if (m_Curator.GetPlayTime().GetSeconds() < kStoreComponentRewindSeconds)
    {
        int row = -1;
        {
            // The selection made here is reported back to RowClicked, which ignores it while busy.
            // The scope ends before SetupCueProperties, so the cue is set up once, by the call
            // below.
            const BusyScope busy(*this);
            row = m_Results.GetTableModel().SelectPreviousCue();
        }
        if (row >= 0)
            SetupCueProperties(row, false);
        return;
    }
    m_Curator.LocatePlayPos(0.0f);
}

void SStoreComponent::OnFastForwardPressed()
{
    SelectNextCue();
}

void SStoreComponent::GetPlaybackState(bool& playing, bool& canPlay, STime& time)
{
    playing = m_Curator.IsPlaying();
    // Playing needs a selected row, not just a list with rows.
    canPlay = !m_Results.GetRows().empty() && m_Results.GetTable().getSelectedRow() >= 0;
    time = m_Curator.GetPlayTime();
}

SJuceSoundEngine* SStoreComponent::GetSoundEngine()
{
    SProjectController* controller = m_Curator.GetProjectController();
    SSoundController* sound = controller != nullptr ? controller->GetSoundController() : nullptr;
    // Null while there is no project controller or no sound controller, so callers must check it.
    return sound != nullptr ? sound->GetSoundEngine() : nullptr;
}

void SStoreComponent::GetMeters(float& leftLevel, float& rightLevel, float& leftPeak, float& rightPeak) const
{
    // Zeroed first, so a channel the controller writes nothing for reads as silence.
    leftLevel = rightLevel = leftPeak = rightPeak = 0.0f;
    m_Curator.GetMeter(0, &leftLevel, &leftPeak);
    m_Curator.GetMeter(1, &rightLevel, &rightPeak);
}

// ----- toolkit callbacks -----

void SStoreComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // Return just saves the search into the history; the search itself comes from the typing
    // timer.
    if (&editor == &m_SearchBox)
        m_Curator.SaveSearch();
}

void SStoreComponent::textEditorFocusLost(juce::TextEditor& editor)
{
    // Leaving the box saves the text as Return does, so a search typed without Return can still be
    // stepped back to.
    if (&editor == &m_SearchBox)
        m_Curator.SaveSearch();
}

void SStoreComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != &m_SearchBox || m_bBusy)
        return;
    // The box tells of a change after the event that made it: a text the panel put there
    // itself and has searched for already starts no second search.
    const juce::String typed = m_SearchBox.getText();
    // The state takes the text at once but the search waits for the timer. Equal text therefore
    // means "already searched for" just when the timer is not running; while it runs, the delay
    // starts again.
    if (typed == m_Search.GetText().GetJuceString() && !IsTimerRunning(kTimerSearchText))
        return;
    m_Curator.SetSearchText(m_Search, SString(typed));
    StartTimer(kTimerSearchText, kSearchTextDelayMs);
}

void SStoreComponent::OnTimerHit(unsigned index)
{
    switch (index)
    {
    case kTimerSearchText:
        // Each timer is stopped as it fires, so it acts once per start.
        StopTimer(kTimerSearchText);
        ReloadKeepingCue();
        break;
    case kTimerTypeAhead:
        StopTimer(kTimerTypeAhead);
        m_TypeAhead.clear();
        break;
    case kTimerReselect:
        StopTimer(kTimerReselect);
        if (m_lWaitingId > 0)
        {
            const long id = m_lWaitingId;
            // Cleared before the call, so an id that the call leaves waiting is not wiped
            // afterwards. Zero means that none is waiting.
            m_lWaitingId = 0;
            SetupCuePropertiesByID(id);
        }
        break;
    default: break;
    }
}

bool SStoreComponent::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const int selected = m_Results.GetTable().getSelectedRow();
    // The arrows and the type-ahead both count from the selected row, so without one the key is
    // passed on.
    if (selected < 0)
        return false;
    if (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey)
    {
        int row = -1;
        {
            const BusyScope busy(*this);
            row = key.getKeyCode() == juce::KeyPress::upKey ? m_Results.GetTableModel().SelectPreviousCue()
                                                            : m_Results.GetTableModel().SelectNextCue();
        }
        if (row >= 0)
            SetupCueProperties(row, false);
        // Reported as used even at the end of the list, so the table does not also move the
        // selection by itself.
        return true;
    }
    const juce::juce_wchar c = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    // Shift is allowed, as the letter was made lower case. Digits, Space and command or Alt
    // shortcuts go on to the other key handlers.
    if (c < 'a' || c > 'z' || key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;
    m_TypeAhead += juce::String::charToString(c);
    // Each letter starts the delay again, so letters typed quickly add up to one prefix, and a
    // pause begins a new one.
    StartTimer(kTimerTypeAhead, kTypeAheadDelayMs);
    const std::vector<SUICueInfoPtr>& rows = m_Results.GetRows();
    const int count = static_cast<int>(rows.size());
    // The search starts below the selected row, wraps round and leaves that row out. With 5 rows
    // and row 3 selected it tries 4, 0, 1 and 2; with a single row it tries nothing.
    for (int step = 1; step < count; ++step)
    {
        const int row = (selected + step) % count;
        const SUICueInfoPtr& cue = rows[static_cast<size_t>(row)];
        if (cue != nullptr && cue->GetName().GetJuceString().toLowerCase().startsWith(m_TypeAhead))
        {
            m_Results.SelectRowQuietly(row);
            SetupCueProperties(row, false);
            break;
        }
    }
    return true;
}

// ----- the table's reports -----

void SStoreComponent::RowClicked(int row)
{
    if (m_bBusy)
        return;
    // The table reports -1 when nothing is selected, which empties the cue display.
    if (row < 0 || row >= static_cast<int>(m_Results.GetRows().size()))
    {
        ClearCueListSelection();
        return;
    }
    SetupCueProperties(row, false);
}

// ----- notifications from the controller -----

void SStoreComponent::AppModeChange()
{
    UpdatePurchaseButtons();
    m_Preview.UpdateInsertMenu(m_Curator.GetCueInfo().GetCueID() > 0);
}

void SStoreComponent::DatabaseChanged(bool)
{
    ScopeValueChanged();
}

void SStoreComponent::DatabaseRefresh(bool)
{
    long id = 0;
    {
        const BusyScope busy(*this);
        // The refresh can move or remove rows, so the cue is remembered by id instead of row
        // number.
        id = m_Curator.GetCueInfo().GetCueID();
        m_Results.GetTableModel().RefreshList();
    }
    // A further refresh before the timer fires replaces the id and starts the delay again. With id
    // 0 the timer fires and does nothing.
    m_lWaitingId = id;
    StartTimer(kTimerReselect, kReselectDelayMs);
}

void SStoreComponent::DocumentOpened()
{
    if (SPluginManagerSubBase* plugins = SPluginManagerSubBase::GetExistingInstance())
        if (plugins->ActivePlugin() == 6 && m_pHost != nullptr)
            m_pHost->ShowFCPXPanel();
}

void SStoreComponent::StartAndLengthChanged(const STime&, const STime& length)
{
    // The length shown follows; the target length is not changed.
    m_Preview.ShowLength(length);
}

void SStoreComponent::TrackChanged()
{
    AppModeChange();
    // Comes after AppModeChange, which sets the same menu by whether a cue is shown; this call has
    // the last word.
    m_Preview.UpdateInsertMenu(true);
    m_Preview.SetPlayerUIElements();
}

void SStoreComponent::CueChanged()
{
    m_Preview.TakeLengthNext();
    if (m_Curator.GetCueInfo().GetCueID() <= 0)
        return;
    // Held to the end of the method, so neither the row selected here nor the changed boxes and
    // combos are taken for the user's doing.
    const BusyScope busy(*this);
    const int row = m_Results.GetTableModel().FindItem(m_Curator.GetCueInfo().GetCueID());
    if (row >= 0)
    {
        m_Results.GetTable().selectRow(row, false, true);
        m_Results.GetTable().scrollToEnsureRowIsOnscreen(row);
        SetupCueProperties(true);
        return;
    }
    // The cue is not among the rows, so the present search hides it. Scopes, categories and text
    // are all opened up first, and the scope change comes last so that it works with the widened
    // state.
    m_Filters.TickAllScopes();
    m_Curator.WidenSearchCategories(m_Search);
    ClearSearchText();
    ScopeValueChanged();
}

void SStoreComponent::SelectCueQueryLikeCue(long)
{
    m_Preview.TakeLengthNext();
    // The id passed in is not used; the cue is the one the controller holds now.
    LoadCueListLikeCue(m_Curator.GetCueInfo().GetCueID());
    if (m_pHost != nullptr)
        m_pHost->ShowStore(true);
}

void SStoreComponent::QueryTempoUsingString(long tempo, const SString& text, const STime&, const STime& length)
{
    // Here the target length does change, unlike in StartAndLengthChanged, and it is set before
    // the search is built.
    m_Curator.SetTargetLength(length);
    m_Preview.ShowLength(length);
    SetupSearchUsingString(tempo, text);
}

void SStoreComponent::SelectNextCue()
{
    int row = -1;
    {
        const BusyScope busy(*this);
        row = m_Results.GetTableModel().SelectNextCue();
    }
    // A negative row means there is no next cue, and the current one stays shown.
    if (row >= 0)
        SetupCueProperties(row, false);
}

void SStoreComponent::PlayStarted()
{
    // The controller reports a start that has already happened, so this just passes it on and does
    // not call StartPlaying again.
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::PlayStopped()
{
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}
