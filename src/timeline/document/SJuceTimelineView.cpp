/*
 * Builds one project tab, wires its panes to a shared project controller, and carries out opening,
 * saving, reverting, closing, focus and zoom for it. Opening, reverting or starting a document
 * ends in one announcement, which comes back to the tab as a message and makes it apply the
 * project's zoom. The modified state lives in the controller, so each successful load or save
 * marks the project saved before the title or the messages go out. A zoom change has to reach the
 * slider, the lanes and the stored project zoom, and the slider is set silently so that it doesn't
 * start a second round. On teardown the panes let go first, then the document is emptied, and the
 * viewports are detached last.
 */
#include "timeline/document/SJuceTimelineView.h"

#include <algorithm>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "library/records/SCueInfo.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectErrorBox.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "ui/commands/SCommandChain.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
/** The option flags of the editor files the tab imports. */
constexpr std::uint32_t kOpenFcpxXml = 0x8;
constexpr std::uint32_t kOpenAvidMarkers = 0x10;
} // namespace

// Counts upward for the life of the program and is never given back, so closing "Untitled 2"
// doesn't free its number for the next tab.
int SJuceTimelineView::s_iDocCount = 0;

// The order matters: the controller is made over the document, the viewports get their panes, the
// panes get the controller and each other, and only then does the tab listen for messages and
// offer its commands. An owner of null skips the command registration alone; the rest of the tab
// works without a window.
SJuceTimelineView::SJuceTimelineView(int serial, SMainWindowBase* owner)
    : STransportInterface(kTimelineDocument), m_iSerial(serial), m_pOwner(owner)
{
    // The controller keeps working on this document by address, so m_Document has to stay declared
    // before m_pController: members are destroyed in reverse order, and the document must go last.
    m_pController = std::make_unique<SQVRProjectController>(&m_Document);

    // Setting the size already runs resized() once, while the scroll bar thickness is still 0 and
    // the viewports are empty. The explicit resized() further down lays everything out again with
    // the real thickness.
    setSize(800, 600);
    m_iScrollBarThickness = m_LanesViewport.getScrollBarThickness();

    SetUpZoomButton(m_ZoomIn, 164, "Zoom In");
    // An interval of 0 makes the slider continuous, so its value can fall between whole zooms and
    // is turned into one by SliderZoom. The lower end is 1: a zoom of 0 set from code shows as 1
    // on the slider.
    m_ZoomSlider.setRange(1.0, 100.0, 0.0);
    m_ZoomSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    m_ZoomSlider.addListener(this);
    addAndMakeVisible(m_ZoomSlider);
    SetUpZoomButton(m_ZoomOut, 166, "Zoom Out");
    SetUpZoomButton(m_ZoomAll, 168, "Zoom All");

    m_pController->Initialize();

    m_CornerViewport.setBounds(0, 0, kHeaderWidth, kRulerHeight);
    m_CornerViewport.setScrollBarsShown(false, false);
    // The false here, and for the other three viewports, keeps ownership of the pane with this
    // tab. The panes are members, so a viewport that deleted its content would destroy them twice.
    m_CornerViewport.setViewedComponent(&m_Corner, false);
    m_Corner.setSize(kHeaderWidth, kRulerHeight);
    addAndMakeVisible(m_CornerViewport);

    m_RulerViewport.setBounds(kHeaderWidth, 0, getWidth() - kHeaderWidth, kRulerHeight);
    // No bars are shown, but the last flag still permits horizontal scrolling. Without it the
    // ruler could not be scrolled directly, and so could not lead the lanes. The header column
    // uses the other flag in the same way for vertical scrolling.
    m_RulerViewport.setScrollBarsShown(false, false, false, true);
    m_RulerViewport.setViewedComponent(&m_Ruler, false);
    m_Ruler.setSize(1200, kRulerHeight);
    addAndMakeVisible(m_RulerViewport);

    m_HeaderViewport.setBounds(0, kRulerHeight, kHeaderWidth, getHeight() - m_iScrollBarThickness - kRulerHeight);
    m_HeaderViewport.setScrollBarsShown(false, false, true, false);
    m_HeaderViewport.setViewedComponent(&m_Headers, false);
    m_Headers.setSize(kHeaderWidth, 800);
    addAndMakeVisible(m_HeaderViewport);

    m_LanesViewport.setBounds(kHeaderWidth, kRulerHeight, getWidth() - kHeaderWidth, getHeight() - kRulerHeight);
    m_LanesViewport.setScrollBarsShown(true, true);
    m_LanesViewport.setViewedComponent(&m_Lanes, false);
    m_Lanes.setSize(1200, 800);
    addAndMakeVisible(m_LanesViewport);

    // Scrolling any of the three moves the others.
    m_LanesViewport.SetHorizontalFollower(&m_RulerViewport);
    m_LanesViewport.SetVerticalFollower(&m_HeaderViewport);
    m_RulerViewport.SetHorizontalFollower(&m_LanesViewport);
    m_HeaderViewport.SetVerticalFollower(&m_LanesViewport);

    SQVRProjectController* controller = m_pController.get();
    m_Corner.SetProjectController(controller);
    m_Headers.SetProjectController(controller);
    m_Ruler.SetProjectController(controller);
    m_Lanes.SetProjectController(controller);
    m_Corner.SetElementsHost(&m_Lanes);
    m_Headers.SetElementsHost(&m_Lanes);
    m_Headers.SetCrossElements(&m_Lanes.GetPane());
    m_Ruler.SetElementsHost(&m_Lanes);
    m_Ruler.SetElementsPane(&m_Lanes.GetPane());
    m_Lanes.SetInfoHost(&m_Headers);
    m_Lanes.SetTitleHost(&m_Ruler);
    m_Lanes.GetPane().SetInfoView(&m_Headers.GetPane());
    m_Lanes.GetPane().SetTitleView(&m_Ruler.GetPane());
    // This is the way back from the lanes to the tab: a zoom the lanes arrive at themselves
    // reaches the slider and the project through it. The lambda holds this, which is sound because
    // the lanes are a member and don't outlive the tab.
    m_Lanes.SetZoomHandler([this](unsigned long zoom) { SetZoom(zoom, true); });
    m_Menus.Wire();
    resized();

    // The tab hears the project's messages after its controllers: when it reads the zoom or
    // the saved state, the panes are built and the modified state is current.
    SBroadcast::Get()->RemoveListener(this);
    SBroadcast::Get()->AddListener(this);

    if (m_pOwner != nullptr)
    {
        juce::ApplicationCommandManager& commands = m_pOwner->GetCommandManager();
        // Registering asks the tab for its commands through its virtual methods, so it comes at
        // the end, once the members those methods may use are set up.
        commands.registerAllCommandsForTarget(this);
        addKeyListener(commands.getKeyMappings());
    }
}

// The tab first stops being reachable, as active project, key listener and command target, and
// only then is it taken apart. The active project is cleared only if it is this tab, so deleting a
// tab in the background leaves another one active.
SJuceTimelineView::~SJuceTimelineView()
{
    if (SApplicationController* application = SApplicationController::Get())
        if (application->GetActiveProject() == this)
            application->SetActiveProject(nullptr);
    DeleteFocusedMessage();
    if (m_pOwner != nullptr)
    {
        // The key mappings belong to the window's command manager, which the tab doesn't own, so
        // the listener added in the constructor is taken off here by hand.
        juce::ApplicationCommandManager& commands = m_pOwner->GetCommandManager();
        removeKeyListener(commands.getKeyMappings());
        if (SCommandChain* chain = m_pOwner->GetCommandChain())
            chain->Remove(this);
    }
    // A tab deleted without the window's close still lets go of its panes first.
    PreDestroy();
    // Every listener learns at once that the document goes, while its controllers still answer.
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->Broadcast(kMsgDocumentClosed, false, m_pController.get(), nullptr, nullptr);

    m_ZoomSlider.removeListener(this);
    m_ZoomIn.removeListener(this);
    m_ZoomOut.removeListener(this);
    m_ZoomAll.removeListener(this);
    // The viewports go after the panes they show: they let go of them first.
    m_LanesViewport.SetHorizontalFollower(nullptr);
    m_LanesViewport.SetVerticalFollower(nullptr);
    m_RulerViewport.SetHorizontalFollower(nullptr);
    m_HeaderViewport.SetVerticalFollower(nullptr);
    m_LanesViewport.setViewedComponent(nullptr, false);
    m_HeaderViewport.setViewedComponent(nullptr, false);
    m_RulerViewport.setViewedComponent(nullptr, false);
    m_CornerViewport.setViewedComponent(nullptr, false);
}

// Gives a zoom button its pictures, listener and tooltip. The pressed picture is the one numbered
// right after the normal one, so 164 pairs with 165, and that is why the callers step by two: 164,
// 166, 168.
void SJuceTimelineView::SetUpZoomButton(juce::DrawableButton& button, int image, const juce::String& tooltip)
{
    const std::unique_ptr<juce::Drawable> normal = SImage::GetButtonFace(static_cast<UI_ImageEnum>(image), true);
    const std::unique_ptr<juce::Drawable> pressed = SImage::GetButtonFace(static_cast<UI_ImageEnum>(image + 1), true);
    SImage::SetButtonImages(button, normal.get(), pressed.get(), pressed.get());
    button.setEdgeIndent(0);
    button.addListener(this);
    // Together with the next call this leaves the keyboard focus where it was when a zoom button
    // is clicked, so shortcuts keep going to the same place.
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
    button.setTooltip(tooltip);
    addAndMakeVisible(button);
}

// ----- life cycle -----

juce::String SJuceTimelineView::NextUntitledTitle()
{
    // Counting before use makes the first title "Untitled 1" and keeps the counter equal to the
    // last number handed out.
    ++s_iDocCount;
    return "Untitled " + juce::String(s_iDocCount);
}

juce::String SJuceTimelineView::BoxTitle()
{
    const SString& product = SAppInfo::Get()->GetProductName();
    return product.IsEmpty() ? juce::String("Cuesmith Pro 6") : product.GetJuceString();
}

// The active project is set before either message, so a listener that asks for it during the
// broadcast gets this tab. The flag is inverted on the way: rebuildNow true passes false, the form
// the destructor also uses for a message that must arrive at once.
void SJuceTimelineView::Announce(bool rebuildNow)
{
    if (SApplicationController* application = SApplicationController::Get())
        application->SetActiveProject(this);
    SBroadcast::Get()->Broadcast(kMsgDocumentOpened, !rebuildNow, m_pController.get(), nullptr, nullptr);
    SBroadcast::Get()->Broadcast(kMsgDocumentSwitchCurrent, m_pController.get(), nullptr, nullptr);
}

void SJuceTimelineView::NewDocument(const SProjectData* data)
{
    m_Title = NextUntitledTitle();
    if (data != nullptr)
    {
        // The guard lasts to the end of this block, so the copy and the listing of sound files
        // both happen under it, while marking the project saved and announcing it come after it is
        // gone.
        const SStSuspendChanges suspend;
        m_Document.Copy(*data);
        SElementList elements;
        m_Document.GetAllAudioElementsInProject(elements);
        SSoundFileMgr* files = SSoundFileMgr::Get();
        for (const SElementPtr& element : elements)
        {
            SSoundFile* file = element->GetSourceFile();
            if (file == nullptr)
                continue;
            // A layer track bound to a sound file of its own keeps that file out of the bin.
            const auto* track = dynamic_cast<const SSeqTrack*>(element->GetTrack());
            // All three conditions must hold for a file to be skipped. An element whose track is
            // no SSeqTrack, or an audio track without a file of its own, still has its file
            // listed.
            if (track != nullptr && track->GetUsage() == SSeqTrackBase::eUsageAudio && track->GetSourceFile() != nullptr)
                continue;
            SBinFiles::Add(*files, *file);
        }
    }
    m_pController->MarkSaved();
    Announce();
}

// On failure it returns before the recent files, the title, the saved mark and the announcement
// are touched, so no listener hears of a document that didn't load. A file whose name is empty
// without its extension takes the next untitled number as its title.
bool SJuceTimelineView::OpenDocument(const SFileSpec& file)
{
    SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    SResult result;
    if (const int code = m_Document.Open(file, SBitFlags(), m_eStoredForm, &runMode, &result); code != 0)
    {
        // A file held elsewhere is no project that could not be read: it is told as held. The
        // open told it already where boxes may show; otherwise the text goes where boxes' texts go.
        if (code != SFileError::kLocked)
            SMessageDialog::Get()->ShowMessage("ERR_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk,
                                               file.GetFileName());
        else if (!SRunModeInfo::AllowsMessages(&runMode))
            SProjectErrorBox::Show(code, "pdOF", file);
        return false;
    }
    if (m_pOwner != nullptr)
        m_pOwner->GetRecentFiles().addFile(file.GetJuceFile());
    m_Title = file.GetFileNameNoExtension().GetJuceString();
    if (m_Title.isEmpty())
        m_Title = NextUntitledTitle();
    m_pController->MarkSaved();
    Announce();
    return true;
}

// Only decides whether the tab may close and destroys nothing. An unmodified project passes
// without a question, and Cancel returns false.
bool SJuceTimelineView::CloseDocument()
{
    if (!IsModified())
        return true;
    const int answer = SMessageDialog::Get()->Ask(BoxTitle(), "Save changes to " + m_Title + "?", "Yes", "No", "Cancel");
    if (answer == SMessageDialog::kAnswerYes)
    {
        SaveDocument();
        // SaveDocument returns nothing, so the modified state tells whether it worked. If the user
        // leaves the Save As panel or the write fails, the project is still modified and the tab
        // stays open.
        return !IsModified();
    }
    return answer == SMessageDialog::kAnswerNo;
}

// A failed write returns before the recent files and the saved mark, so the project stays
// modified. The tab's text isn't refreshed here: callers do that, since Save As has to change the
// title first.
bool SJuceTimelineView::SaveTo(const SFileSpec& file)
{
    SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    SResult result;
    if (m_Document.Save(file, false, &runMode, &result) != 0)
        return false;
    if (m_pOwner != nullptr)
        m_pOwner->GetRecentFiles().addFile(file.GetJuceFile());
    m_pController->MarkSaved();
    return true;
}

void SJuceTimelineView::SaveDocument()
{
    const SFileSpec file = m_Document.GetProjectFile();
    // A project that was never saved, or whose file has been removed or made read-only, falls
    // through to Save As. If the file passes these tests but the write fails, the method returns
    // without opening the panel.
    if (file.IsValid() && file.Exists() && file.IsWritable())
    {
        if (SaveTo(file))
            SetTitle();
        return;
    }
    SaveAsDocument();
}

void SJuceTimelineView::SaveAsDocument()
{
    const SFileSpec& own = m_Document.GetProjectFile();
    // The panel starts from the project's present path, or for a new project from its title, such
    // as "Untitled 1.seq". The title itself changes only after the chosen file was written.
    const SString proposed = own.IsValid() ? own.GetPath() : SString(m_Title + ".seq");
    SFileChooser chooser;
    const SFileSpec target = chooser.DesignateQVRProject(nullptr, proposed, SString(u"Save Project"));
    if (!target.IsValid() || !SaveTo(target))
        return;
    m_Title = target.GetFileNameNoExtension().GetJuceString();
    SetTitle();
}

bool SJuceTimelineView::CanRevert() const
{
    const SFileSpec& file = m_Document.GetProjectFile();
    return file.IsValid() && file.Exists();
}

bool SJuceTimelineView::Revert()
{
    if (!CanRevert())
        return false;
    const juce::String question = "Reverting to the saved version of the project will discard all of your changes.  "
                                  "Are you sure you want to revert?";
    // The middle button text is left empty, so the choice is OK or Cancel. OK sits in the first
    // place and therefore comes back as kAnswerYes.
    if (SMessageDialog::Get()->Ask(BoxTitle(), question, "OK", {}, "Cancel") != SMessageDialog::kAnswerYes)
        return false;

    // The saved file is read into a document of its own: the edits go only once it was read.
    // The document's own lock on the file is let go for the read and taken back either way.
    const SFileSpec file = m_Document.GetProjectFile();
    SDocumentData saved(SProjectData::eTimelineDocument);
    // Read into a local first, so a failed read leaves the tab's own stored form as it was.
    SProjectData::eProjectSaveType storedForm = SProjectData::eSaveTypeNone;
    SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    SResult result;
    m_Document.ReleaseProjectFileUse();
    const int code = saved.Open(file, SBitFlags(), storedForm, &runMode, &result);
    saved.ReleaseProjectFileUse();
    if (code != 0)
    {
        m_Document.TakeProjectFileUse();
        SMessageDialog::Get()->ShowMessage("ERR_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk, file.GetFileName());
        return false;
    }
    // Playback ends before the content is exchanged, so it doesn't run on over elements that are
    // being replaced.
    StopPlayback();
    {
        const SStSuspendChanges suspend;
        m_Document.Copy(saved);
    }
    m_Document.TakeProjectFileUse();
    m_eStoredForm = storedForm;
    // The undo steps belong to the content that was just replaced. They are cleared before the
    // project is marked saved, so the saved position is set on the empty history.
    m_pController->GetUndoController().ClearUndos();
    m_pController->MarkSaved();
    SetTitle();
    // The panes still show the tracks that went: they are built again before anything draws.
    Announce(true);
    return true;
}

bool SJuceTimelineView::IsModified() const
{
    return m_pController->IsModified();
}

juce::String SJuceTimelineView::GetDocumentTitle() const
{
    return IsModified() ? m_Title + "*" : m_Title;
}

void SJuceTimelineView::SetTitle()
{
    if (m_pOwner != nullptr)
        m_pOwner->SetDocumentTitle(this, GetDocumentTitle());
}

void SJuceTimelineView::PreDestroy()
{
    if (m_bPreDestroyed)
        return;
    // Set before the calls below, so a call that comes back here while the panes are letting go
    // returns at once. The panes go before the document because they still show its tracks.
    m_bPreDestroyed = true;
    m_Corner.PreDestroy();
    m_Ruler.PreDestroy();
    m_Headers.PreDestroy();
    m_Lanes.PreDestroy();
    m_Document.Destroy();
}

void SJuceTimelineView::StopPlayback()
{
    if (const SQVRCommandController* command = GetCommandController())
        command->StopPlaying();
}

// Only reads the content. Unlike OpenDocument it sets no title, marks nothing saved and announces
// nothing, so those steps are left to the caller; the same holds for the Avid import.
bool SJuceTimelineView::ImportFromFCPXXML(const SFileSpec& file)
{
    return m_Document.OpenRegProj(file, SBitFlags(kOpenFcpxXml), m_eStoredForm, nullptr, nullptr) == 0;
}

bool SJuceTimelineView::ImportFromAvid(const SFileSpec& file)
{
    return m_Document.OpenRegProj(file, SBitFlags(kOpenAvidMarkers), m_eStoredForm, nullptr, nullptr) == 0;
}

// ----- the document -----

SQVRCommandController* SJuceTimelineView::GetCommandController() const
{
    // Gives null when the controller's command controller is of another type, so the callers in
    // this class test the result before using it.
    return dynamic_cast<SQVRCommandController*>(m_pController->GetCommandController());
}

SSoundController* SJuceTimelineView::GetSoundController() const
{
    return m_pController->GetSoundController();
}

bool SJuceTimelineView::Undo()
{
    return m_pController->UndoCommand();
}

bool SJuceTimelineView::Redo()
{
    return m_pController->RedoCommand();
}

bool SJuceTimelineView::CanUndo() const
{
    return m_pController->GetUndoController().CanUndo(nullptr);
}

bool SJuceTimelineView::CanRedo() const
{
    return m_pController->GetUndoController().CanRedo(nullptr);
}

int SJuceTimelineView::GetPlaybackMode() const
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr ? static_cast<int>(sound->GetPlaybackMode()) : kPlaybackInactive;
}

// ----- SShellProjectCalls -----

SMessageId* SJuceTimelineView::GetMessageId()
{
    return m_pController.get();
}

void SJuceTimelineView::SetPlaybackMode(int mode)
{
    if (SSoundController* sound = GetSoundController())
        sound->SetPlaybackMode(static_cast<SSoundController::eMediaPlaybackMode>(mode));
}

STime SJuceTimelineView::GetTime()
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr ? sound->GetTime() : STime(0.0);
}

// The command controller's answer depends on the time asked for; the fallback is the one default
// length from the user's preferences, whatever the time.
STime SJuceTimelineView::GetRecommendedElementLength(const STime& time)
{
    if (const SQVRCommandController* command = GetCommandController())
        return command->GetRecommendedElementLength(time);
    return STime(SUserPrefs::Get()->GetQFDefaultLength());
}

bool SJuceTimelineView::InsertCue(SCueInfo* cue, const SRangeTime& range)
{
    SQVRCommandController* command = GetCommandController();
    if (cue == nullptr || command == nullptr)
        return false;
    // The command takes a start and a length, not a start and an end: a range from 10 s to 14 s is
    // passed on as start 10 and length 4.
    return command->InsertCue(*cue, SStretchSettings(), false, nullptr, range.GetStart(),
                              range.GetEnd() - range.GetStart(), false, nullptr, SSoundFileFlags());
}

bool SJuceTimelineView::InsertTrack(SSeqTrack* track, const STime& time)
{
    SQVRCommandController* command = GetCommandController();
    if (command == nullptr)
        return false;
    return command->InsertTrack(track, nullptr, false, time, false, false, nullptr, true);
}

// ----- focus and messages -----

void SJuceTimelineView::GotFocused()
{
    if (m_pOwner != nullptr)
        m_pOwner->ShowInspectorTimeline();
    PlayerFocused();
    // Curator's preview track goes as no edit of the document's.
    if (SCommandController* command = m_pController->GetCommandController())
        m_pController->ChangeOutsideHistory([command] { command->DeletePreviewTrack(); });
    if (SApplicationController* application = SApplicationController::Get())
        application->SetActiveProject(this);
    if (SCommandChain* chain = m_pOwner != nullptr ? m_pOwner->GetCommandChain() : nullptr)
        chain->Lead(this);
}

bool SJuceTimelineView::OnDocumentOpened(SProjectController* controller)
{
    // The message reaches every open tab, so each compares the sending controller with its own.
    // The cast brings both pointers to the same base type. The return value is true whether or not
    // the message was for this tab.
    if (controller != nullptr && controller == static_cast<SProjectController*>(m_pController.get()))
        ApplyProjectZoom();
    return true;
}

bool SJuceTimelineView::OnDocumentChanged(SProjectController* controller, const SBitFlags&)
{
    if (controller != nullptr && controller == static_cast<SProjectController*>(m_pController.get()))
        SetTitle();
    return true;
}

// ----- zoom -----

void SJuceTimelineView::paint(juce::Graphics&)
{
    // The panes cover the tab; its first paint is the moment the document shows.
    if (!m_bShown)
    {
        m_bShown = true;
        SLogFile::Get()->LogDate(SString(u"Document shown: ") + SString(m_Title));
    }
}

void SJuceTimelineView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int t = m_iScrollBarThickness;
    m_RulerViewport.setBounds(kHeaderWidth, 0, w - kHeaderWidth, kRulerHeight);
    // The header column is shorter than the lanes viewport by the thickness of the horizontal
    // scroll bar, so both show the same rows. At a height of 600 and a thickness of 10, the lanes
    // get 570, bar included, and the headers 560.
    m_HeaderViewport.setBounds(0, kRulerHeight, kHeaderWidth, h - t - kRulerHeight);
    m_LanesViewport.setBounds(kHeaderWidth, kRulerHeight, w - kHeaderWidth, h - kRulerHeight);
    // The strip runs left to right with gaps of 5: 5 to 22, 27 to 186, 191 to 208 and 213 to 230,
    // which keeps it inside the header width of 235.
    m_ZoomOut.setBounds(5, h - 15, 17, 12);
    m_ZoomSlider.setBounds(27, h - 15, 159, 12);
    m_ZoomIn.setBounds(191, h - 15, 17, 12);
    m_ZoomAll.setBounds(213, h - 15, 17, 12);
    m_Lanes.OnAdjustSize();
}

unsigned long SJuceTimelineView::SliderZoom(double value)
{
    // The small addition stops a value just under a whole number from dropping to the one below:
    // 74.99996 becomes 75, while 74.5 still gives 74. The lower bound of 0 keeps a negative value
    // out of the unsigned conversion, where it would be undefined.
    return static_cast<unsigned long>(std::max(0.0, value + 0.00005));
}

double SJuceTimelineView::MagnifiedZoom(double sliderValue, float scaleFactor)
{
    // A scale of 1 changes nothing, and each 0.01 above or below it moves the zoom by 0.75. From
    // 50, a scale of 1.1 gives 57.5; from 30, a scale of 0.5 gives -7.5, which is held at 0.
    return std::clamp(sliderValue + (static_cast<double>(scaleFactor) - 1.0) * 100.0 * 0.75, 0.0, 100.0);
}

// Doesn't pass the zoom on to the lanes, because it is called with a zoom they already have. The
// slider is set without notification for the same reason: sliderValueChanged would send the value
// back to them.
void SJuceTimelineView::SetZoom(unsigned long zoom, bool notify)
{
    if (notify)
        m_ZoomSlider.setValue(static_cast<double>(zoom), juce::dontSendNotification);
    m_pController->GetViewController()->SetProjectZoom(zoom);
}

void SJuceTimelineView::ApplyProjectZoom()
{
    unsigned long zoom = m_pController->GetViewController()->GetProjectZoom();
    // Values over 100 are out of range and count as no stored zoom. The default is then written
    // back to the project below, so slider, project and lanes agree from the start. A stored 0
    // isn't replaced.
    if (zoom > 100)
        zoom = kDefaultZoom;
    m_ZoomSlider.setValue(static_cast<double>(zoom), juce::dontSendNotification);
    m_pController->GetViewController()->SetProjectZoom(zoom);
    m_Lanes.SetZoom(zoom);
}

void SJuceTimelineView::buttonClicked(juce::Button* button)
{
    // The buttons act on the lanes alone. The slider and the stored zoom are not touched here; the
    // handler set in the constructor is what brings a new zoom back to them.
    if (button == &m_ZoomIn)
        m_Lanes.ZoomIn();
    else if (button == &m_ZoomOut)
        m_Lanes.ZoomOut();
    else if (button == &m_ZoomAll)
        m_Lanes.ZoomToAll();
}

void SJuceTimelineView::sliderValueChanged(juce::Slider* slider)
{
    if (slider != &m_ZoomSlider)
        return;
    // The slider keeps its fractional position during a drag, while the lanes and the project get
    // the whole number.
    const unsigned long zoom = SliderZoom(m_ZoomSlider.getValue());
    m_Lanes.SetZoom(zoom);
    m_pController->GetViewController()->SetProjectZoom(zoom);
}

// Works from the slider's present value, so successive gestures add up. Both slider updates are
// silent, so the lanes receive the zoom once, from here.
void SJuceTimelineView::mouseMagnify(const juce::MouseEvent&, float scaleFactor)
{
    const double z = MagnifiedZoom(m_ZoomSlider.getValue(), scaleFactor);
    m_ZoomSlider.setValue(z, juce::dontSendNotification);
    const auto zoom = static_cast<unsigned long>(z);
    m_Lanes.SetZoom(zoom);
    // Puts the slider on the whole zoom the lanes were given: a gesture that reached 57.5 leaves
    // lanes, slider and project all at 57.
    m_ZoomSlider.setValue(static_cast<double>(zoom), juce::dontSendNotification);
    m_pController->GetViewController()->SetProjectZoom(zoom);
}
