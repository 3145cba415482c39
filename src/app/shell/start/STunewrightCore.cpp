#include "app/shell/start/STunewrightCore.h"

#include "app/shell/start/SLibraryDatabaseCheck.h"

#include "JuceHeader.h"
#include "foundation/volumes/MVolumeAutoDetector.h"
#include "foundation/prefs/SAppDefaults.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/prefs/SDebugOptions.h"
#include "foundation/files/SFileOps.h"
#include "foundation/system/SLocation.h"
#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SSecretSettings.h"
#include "foundation/text/SText.h"
#include "foundation/time/STimeParser.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/database/SLibSQLDatabase.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"
#include "library/manager/SLibraryMountListener.h"
#include "library/manager/SStoreServices.h"
#include "media/movie/SQuickTime.h"
#include "project/locate/SProjectFileServices.h"
#include "ui/look/SColorMgr.h"
#include "ui/dialogs/SMessageDialog.h"

STunewrightCore* STunewrightCore::s_pInstance = nullptr;
bool& STunewrightCore::s_bDestructionInProgress = SChanges::s_bDestructionInProgress;

namespace
{
STunewrightCore::StepObserver& TunewrightCoreObserver()
{
    static STunewrightCore::StepObserver observer;
    return observer;
}

/**
    Whether the start-up update has a list to read: the application defaults' update address,
    else the back end's (the updater reads its list from the same two). An installation without
    either has no update to attempt.
*/
bool UpdatesHaveASource()
{
    return !SAppDefaults::Get()->GetUpdateSystemURL().IsEmpty() || !SLocation::Get()->GetURL(eUrlUpdateSystem).IsEmpty();
}

void Step(const char* name)
{
    if (TunewrightCoreObserver())
        TunewrightCoreObserver()(name);
}

void SetResult(SResult* result, long code)
{
    if (result != nullptr)
        result->m_lErrorCode = code;
}
} // namespace

STunewrightCore* STunewrightCore::Get()
{
    if (s_pInstance == nullptr)
        s_pInstance = new STunewrightCore();
    return s_pInstance;
}

void STunewrightCore::Destroy()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

void STunewrightCore::SetStepObserver(StepObserver observer)
{
    TunewrightCoreObserver() = std::move(observer);
}

STunewrightCore::STunewrightCore() = default;

STunewrightCore::~STunewrightCore()
{
    MVolumeAutoDetector::SetMountListener(nullptr);
    SCueInfo::SetDiscCopier(nullptr);
    // Nothing may draw with the look and feel once it is gone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &m_LookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    m_pGui.reset();
}

void STunewrightCore::InitializeJuce()
{
    if (!m_pGui)
        m_pGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    m_LookAndFeel.setColour(juce::AlertWindow::textColourId, kBrightTextColor);
    juce::LookAndFeel::setDefaultLookAndFeel(&m_LookAndFeel);
    SetLookAndFeelColors();
}

long STunewrightCore::InitializeStartup(bool startMedia, const SRunModeInfo* runMode, SResult* result)
{
    Step("folders");
    SLocation::Get()->InitializeFolders();

    Step("log");
    SLogFile::Get()->SetDirectory(SLocation::Get()->GetFolder(eCommonFolder));
    SLogFile::CreateBridge();

    Step("developer options");
    SDebugOptions::Get()->Initialize();

    Step("application defaults");
    SAppDefaults::Get();

    // The keys of enciphered content and stored account text are settings of the deployment.
    Step("secrets");
    SSecretSettings::Configure();

    // A project's moved sound files are found again by the missing-file locator.
    SetSoundFileServices(std::make_shared<SProjectFileServices>());

    Step("media framework");
    long code = 0;
    if (!startMedia ||
        !SQuickTime::Initialize_QuickTime(SRunModeInfo::AllowsMessages(runMode), SQuickTime::kMinimumFrameworkVersion))
    {
        code = kMediaFrameworkFailed;
        SetResult(result, kResultMediaFailed);
    }

    Step("login cookie");
    const std::shared_ptr<SStoreServices> store = GetStoreServices();
    if (!SUserPrefs::Get()->GetOnlineRememberPassword() && store->IsLoginCookiePresent())
        store->DeleteLoginCookie();
    return code;
}

bool STunewrightCore::InitializeFull(const SRunModeInfo* runMode, SResult* result)
{
    // A working database rebuilt without a master database to rebuild from: the user is told
    // and the store's start-up update runs, which may bring one.
    const bool allowsMessages = SRunModeInfo::AllowsMessages(runMode);
    // With no update to attempt there is nothing to tell and no update window to open: the
    // catalogue is built from the library databases there are.
    auto missingMaster = [allowsMessages] {
        if (!UpdatesHaveASource())
        {
            SLogFile::Get()->LogDate("No master database, and no update list to bring one: none is fetched.");
            return;
        }
        if (allowsMessages)
        {
            SMessageDialog* box = SMessageDialog::Get();
            box->ShowMessage(ksDatabaseProblemMessage.GetJuceString(), box->GetStringPak().GetJuceString("BUTTON_OK"),
                             juce::String());
        }
        GetStoreServices()->PerformStartupUpdate();
    };
    // Told already at this start when there was no library at all (below).
    auto toldNoLibrary = std::make_shared<bool>(false);
    SLibraryMgr::Get()->SetMissingMasterHandler([missingMaster, toldNoLibrary] {
        if (!*toldNoLibrary)
            missingMaster();
    });

    Step("library database");
    // An account without any music library has no database to build a catalogue from, and
    // the library database cannot open on an empty one: when the start-up update brings none
    // either, the start goes on with the library database closed (searches find nothing)
    // until a library arrives and the library manager is initialised then.
    const auto librariesFolder = SLocation::Get()->GetFolder(eLibrariesFolder).GetNativePath();
    bool noLibrary = SLibraryDatabaseCheck::Check(librariesFolder).noLibrary;
    if (noLibrary)
    {
        *toldNoLibrary = true;
        missingMaster();
        noLibrary = SLibraryDatabaseCheck::Check(librariesFolder).noLibrary;
    }
    if (noLibrary)
        SLogFile::Get()->LogDate("No music library yet: the library database is not opened.");
    else if (!InitializeLibraryDatabaseWhenFree(runMode, result, false))
    {
        SLibraryMgr* library = SLibraryMgr::Get();
        if (library->IsInUseByAnotherProgram())
        {
            // The user chose to quit: the catalogue stays with the program that holds it.
            SetResult(result, kResultLibraryFailed);
            return false;
        }
        // Files that cannot be used go aside as backups (a file in use is left alone), and the
        // second attempt rebuilds the catalogue.
        Step("library database again");
        library->CleanupLibraryFiles();
        if (!InitializeLibraryDatabaseWhenFree(runMode, result, true))
        {
            if (SRunModeInfo::AllowsMessages(runMode) && !library->IsInUseByAnotherProgram())
            {
                SFileSpec local = SLocation::Get()->GetFolder(eLibrariesFolder);
                local.SetFileName(ksLocalDatabaseFileName);
                local.SetFileNameExtension(ksDatabaseExtension);
                SMessageDialog::Get()->ShowMessage("LIBMGR_CANNOT_OPEN_LIBRARY_DATABASE", SMessageDialogBase::kErrTypeOk,
                                                   local.GetPath(), library->DescribeOpenFailure(), SString());
            }
            SetResult(result, kResultLibraryFailed);
            return false;
        }
    }

    Step("frame rate");
    STimeParser::SetActualFrameRate(SUserPrefs::Get()->GetFrameRate());
    SMessageDialogBase::ClearOncePerRunFlags();
    // Mounted volumes go to the library manager from now on; the shell starts the watcher.
    MVolumeAutoDetector::SetMountListener(std::make_shared<SLibraryMountListener>());
    // A cue record that needs its files from a disc asks the library manager to copy them.
    SCueInfo::SetDiscCopier([](SCueInfo& cue, const SRunModeInfo* mode) {
        return SLibraryMgr::Get()->CopyCue(cue, nullptr, mode);
    });
    return true;
}

bool STunewrightCore::InitializeLibraryDatabase(const SRunModeInfo* runMode, SResult* result, bool rebuild)
{
    SLibraryMgr* library = SLibraryMgr::Get();
    if (!library->Initialize(rebuild))
    {
        SLogFile::Get()->Log("Failed to initialize Library Database. Abort.");
        return false;
    }
    if (!SAppPrefs::Get()->GetFirstRun())
        return true;

    Step("user data");
    CheckForUserDataFile();
    library->MigrateUserDataFromQVR4(runMode, result);
    if (SAppInfo::Get()->GetAppMode() == 4)
        library->MigrateUserDataFromQVR3(runMode, result);
    return true;
}

bool STunewrightCore::InitializeLibraryDatabaseWhenFree(const SRunModeInfo* runMode, SResult* result, bool rebuild)
{
    SLibraryMgr* library = SLibraryMgr::Get();
    for (;;)
    {
        if (InitializeLibraryDatabase(runMode, result, rebuild))
            return true;
        if (!library->IsInUseByAnotherProgram())
            return false;
        SFileSpec local = SLocation::Get()->GetFolder(eLibrariesFolder);
        local.SetFileName(ksLocalDatabaseFileName);
        local.SetFileNameExtension(ksDatabaseExtension);
        SLogFile::Get()->Log(SString(u"Library database in use by another program: ") + local.GetPath());
        // Without boxes nobody can say when the other program is done: the start ends.
        if (!SRunModeInfo::AllowsMessages(runMode))
            return false;
        const std::unique_ptr<SStringPak> strings = SText::Get()->GetStringPak(__FILE__);
        Step("library database in use");
        if (!SMessageDialog::Get()->ShowMessage(strings->GetJuceString("LIBMGR_LIBRARY_DATABASE_IN_USE", local.GetPath()),
                                                strings->GetJuceString("BUTTON_TRY_AGAIN"),
                                                strings->GetJuceString("BUTTON_QUIT")))
            return false;
    }
}

void STunewrightCore::CheckForUserDataFile()
{
    const SFileSpec folder = SLocation::Get()->GetFolder(eLibrariesFolder);
    SFileSpec current = folder;
    SFileSpec old = folder;
    if (current.SetFileName(SString(u"UserData4.sxl")) != 0 || old.SetFileName(SString(u"UserData.SXL")) != 0)
        return;
    if (!current.Exists() && old.Exists())
        SFileOps(old).DuplicateInPlace(SString(u"UserData4.sxl"));
}

void STunewrightCore::UpdatePathsAndCreateUILibrary(const SRunModeInfo* runMode, SResult* result)
{
    SLibraryMgr* library = SLibraryMgr::Get();
    if (library->UpdateAllLocationsStatuses(runMode, result))
    {
        library->BuildWorkingLibraryFile(nullptr, runMode, result);
        library->CreateUILibrary();
    }
    else
    {
        library->CreateUILibrary();
        library->UpdateAllCuePaths();
    }
}

void STunewrightCore::Shutdown()
{
    Step("version");
    SUserPrefs::Get()->SetApplicationVersionLastUsed(SAppInfo::Get()->GetVersionString());

    Step("login cookie");
    const std::shared_ptr<SStoreServices> store = GetStoreServices();
    if (store->IsAccountLoggedIn() && !SUserPrefs::Get()->GetOnlineRememberPassword())
        store->DeleteLoginCookie();

    Step("destruction flag");
    s_bDestructionInProgress = true;

    Step("toolkit");
    m_pGui.reset();

    Step("media framework");
    SQuickTime::Terminate_QuickTime();
}

void STunewrightCore::SetAppFrameRate(long framesPerSecond)
{
    SUserPrefs* prefs = SUserPrefs::Get();
    if (framesPerSecond == prefs->GetFrameRate())
        return;
    prefs->SetFrameRate(framesPerSecond);
    STimeParser::SetActualFrameRate(framesPerSecond);
    SBroadcast::Get()->BroadcastGlobal(kMsgFramerateChanged, nullptr, nullptr);
}
