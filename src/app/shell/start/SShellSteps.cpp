/*
 * Carries out the shell's steps on the real singletons, mostly by handing each call to the service
 * that does the work. The stages' order is the caller's business, except in DestroySingletons,
 * which fixes the order of deletion itself. Failures of the start travel back through return
 * values and the SResult, while messages for the user go through ShellAlert or the message dialog.
 * FlushPreferences and ShutdownCore have to run before DestroySingletons, since they use objects
 * it deletes.
 */
#include "app/shell/start/SShellSteps.h"

#include <iostream>

#include "JuceHeader.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SPluginManager.h"
#include "app/shell/start/SShellStep.h"
#include "app/shell/start/STunewrightCore.h"
#include "engine/device/CDeviceManager.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/log/SLog.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SAppDefaults.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SDebugOptions.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/MOSXUtil.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "foundation/volumes/MVolumeAutoDetector.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueIcon.h"
#include "media/movie/SQuickTime.h"
#include "media/ogg/SOggCodec.h"
#include "platform/system/SystemInfo.h"
#include "project/import/SDocumentImportController.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "store/update/SUpdateMgr.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

void ShellAlert(const SString& text, const SRunModeInfo& runMode)
{
    // Logging comes before any attempt to show the text, so it is on record whichever way it is
    // shown.
    SLog::Get()->Log(text, eLogError);
    SLogFile::Get()->LogDate(text);
    if (SRunModeInfo::AllowsMessages(&runMode) && SModalBox::CanShow())
    {
        // The text goes in whole, never as a format.
        SMessageDialog::Get()->ShowMessage(text.GetJuceString(), "OK", juce::String());
        return;
    }
    // Reached in a run mode without messages as well as when no box can show.
    std::cerr << Utf8(text) << std::endl;
}

void SShellStepsReal::InitializeJuce()
{
    STunewrightCore::Get()->InitializeJuce();
    SColorMgr::Get().BuildColors();
}

bool SShellStepsReal::CheckSystemVersion(const SRunModeInfo& runMode, SResult& result, const SString& product)
{
    const SString installed = FromUtf8(platform::ProductVersion());
    // A system that does not say its version is not refused.
    if (installed.IsEmpty() || MOSXUtil::isSystemVersionAtLeast(FromUtf8(kMinimumVersionNumber)))
        return true;
    // In a run without messages nothing is shown or logged here; the caller learns of the refusal
    // from the code and the false result alone.
    if (SRunModeInfo::AllowsMessages(&runMode))
    {
        SString text;
        text.Format(SString(u"Unable to run on this version of the operating system!\n\nThis computer appears to be "
                            u"using version %s.  The minimum version to run %s is %s."),
                    installed, product, FromUtf8(kMinimumVersionNumber));
        ShellAlert(text, runMode);
    }
    result.m_lErrorCode = 1;
    return false;
}

void SShellStepsReal::OpenStringDatabase()
{
    SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
}

long SShellStepsReal::InitializeStartup(const SRunModeInfo& runMode, SResult& result)
{
    return STunewrightCore::Get()->InitializeStartup(true, &runMode, &result);
}

void SShellStepsReal::Log(const SString& line)
{
    SLogFile::Get()->Log(line);
}

void SShellStepsReal::LogDate(const SString& line)
{
    SLogFile::Get()->LogDate(line);
}

SLibraryDatabaseCheck::Outcome SShellStepsReal::CheckLibraryDatabases()
{
    const SFileSpec folder = SLocation::Get()->GetFolder(eLibrariesFolder);
    return SLibraryDatabaseCheck::Check(folder.GetNativePath());
}

void SShellStepsReal::CheckScreenSize(const SRunModeInfo& runMode)
{
    // Unlike ShellAlert, this notice has no fallback: a run without messages skips the measurement
    // altogether.
    if (!SRunModeInfo::AllowsMessages(&runMode))
        return;
    const juce::Displays::Display* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Both sides must be large enough: 1024 by 768 passes, while 1280 by 720 gets the notice for
    // its height. Finding no primary display leads to the notice too.
    if (screen != nullptr && screen->totalArea.getWidth() >= 1024 && screen->totalArea.getHeight() >= 768)
        return;
    SMessageDialog::Get()->ShowMessageOnce("ERR_SCREEN_RESOLUTION", SMessageDialogBase::kTellScreenResolution);
}

void SShellStepsReal::RegisterProgressBox(SProgressBoxBase* box)
{
    // One call serves both holders of the box, so null clears them together. Pass it before the
    // box is deleted, or they are left with a pointer to a deleted object.
    SQuickTime::RegisterProgressBox(box);
    SOggCodec::s_pProgBox = box;
}

bool SShellStepsReal::InitializeFull(const SRunModeInfo& runMode, SResult& result)
{
    return STunewrightCore::Get()->InitializeFull(&runMode, &result);
}

void SShellStepsReal::UpdatePathsAndCreateUILibrary(const SRunModeInfo& runMode, SResult& result)
{
    STunewrightCore::Get()->UpdatePathsAndCreateUILibrary(&runMode, &result);
}

void SShellStepsReal::DetectNewLibraries()
{
    SLibraryMgr::Get()->DetectNewLibraries(false, nullptr);
}

void SShellStepsReal::StartVolumeWatching()
{
    MVolumeAutoDetector::StartDetecting();
}

void SShellStepsReal::ClearFirstRun()
{
    SAppPrefs::Get()->SetFirstRun(false);
}

void SShellStepsReal::ShowDriverNotice(const SRunModeInfo& runMode, const SString& product)
{
    SAppPrefs* prefs = SAppPrefs::Get();
    // The flag is kept in the all-users preferences, so it can carry a failure over from an
    // earlier run.
    if (!prefs->GetBlacklistedDriver())
        return;
    std::vector<SString> drivers;
    SLibraryMgr::Get()->QueryBlacklistDrivers(drivers);
    SString text(u"The following audio device driver failed to load properly:\n\n");
    // If the library manager returns no names, the notice still appears, only without a list.
    for (const SString& driver : drivers)
        text += driver + SString(u"\n");
    text += SString(u"\nThis driver will be disabled in ") + product + SString(u".");
    ShellAlert(text, runMode);
    // Cleared only after the alert, so the notice appears once for each time the flag is set. A
    // run without messages clears it too, the text having gone to the log and standard error.
    prefs->SetBlacklistedDriver(false);
}

void SShellStepsReal::RegisterFCPXLibrary()
{
    MFCPXPluginController::CreatePluginLibraryAndRegister();
}

void SShellStepsReal::FlushPreferences()
{
    // The steps return nothing, so the caller cannot learn here whether the files were written.
    SUserPrefs::Get()->Flush();
    SAppPrefs::Get()->Flush();
}

void SShellStepsReal::ShutdownCore()
{
    STunewrightCore::Get()->Shutdown();
}

// Meant for the very end: the steps above reach most of these singletons through Get(), so none of
// them should be called afterwards. A new singleton belongs before the ones it still uses while
// being deleted, with its own ShellStep line ahead of it.
void SShellStepsReal::DestroySingletons()
{
    // Each step is written to the log before its singleton goes; the log file goes last.
    ShellStep("destroy update manager");
    SUpdateMgr::Destroy();
    ShellStep("destroy library manager");
    SLibraryMgr::Destroy();
    ShellStep("destroy sound-file manager");
    SSoundFileMgr::Destroy();
    ShellStep("destroy user preferences");
    // No Flush is called here or for the all-users store below; FlushPreferences is the step that
    // writes them.
    SUserPrefs::Delete();
    ShellStep("destroy all-users preferences");
    SAppPrefs::Delete();
    ShellStep("destroy application info");
    SAppInfo::Destroy();
    ShellStep("destroy application defaults");
    SAppDefaults::Delete();
    ShellStep("destroy standard folders");
    SLocation::Destroy();
    ShellStep("destroy blocking manager");
    SBlockingMgr::Destroy();
    ShellStep("destroy media manager");
    CDeviceManager::Destroy();
    // Shares the step name of the device manager, so a log that ends at "destroy media manager"
    // can mean either call.
    CSoundEngineUtil::closeApp();
    ShellStep("destroy core services");
    // ShutdownCore works through this singleton and therefore has to come earlier.
    STunewrightCore::Destroy();
    ShellStep("destroy broadcaster");
    SBroadcast::Destroy();
    ShellStep("destroy string database");
    SText::Delete();
    ShellStep("destroy log-file bridge");
    // Only the bridge goes here; the log file itself stays, so the steps that follow are still
    // written.
    SLogFile::DestroyBridge();
    ShellStep("destroy log");
    // ShellAlert begins with SLog, so no alert may be raised from here on.
    SLog::Destroy();
    ShellStep("destroy colour manager");
    SColorMgr::Destroy();
    // The toolkit objects of the message box, the image table and the cue icons go while the
    // toolkit still runs.
    ShellStep("destroy message box");
    SMessageDialog::Destroy();
    ShellStep("destroy image table");
    SImage::Destroy();
    ShellStep("destroy cue icons");
    SCueIcon::Destroy();
    ShellStep("destroy plug-in manager");
    SPluginManager::Destroy();
    ShellStep("destroy document import controller");
    SDocumentImportController::Destroy();
    ShellStep("destroy debug options");
    SDebugOptions::Destroy();
    ShellStep("destroy log file");
    // Set after the last name is written and before the file goes. In the other order, a later
    // ShellStep would ask for a log file already destroyed; with the flag set, it still tells the
    // observer.
    ShellStepLogFileGone(true);
    SLogFile::Destroy();
}
