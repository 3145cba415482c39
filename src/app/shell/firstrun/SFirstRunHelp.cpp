#include "app/shell/firstrun/SFirstRunHelp.h"

#include "app/shell/firstrun/SDemoLibraryBuild.h"
#include "app/shell/store/SShellStoreClient.h"
#include "foundation/log/SLogFile.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SInternet.h"
#include "foundation/system/SLocation.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SLibraryInfo.h"
#include "store/account/SAccountMgr.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
bool& FirstRunHelpEnabled()
{
    static bool enabled = false;
    return enabled;
}

SString FirstRunText(const std::string& utf8)
{
    return SString(juce::String::fromUTF8(utf8.c_str()));
}
} // namespace

void SFirstRunHelp::SetEnabled(bool enabled)
{
    FirstRunHelpEnabled() = enabled;
}

bool SFirstRunHelp::IsEnabled()
{
    return FirstRunHelpEnabled();
}

SFirstRunHelp::SFirstRunHelp(juce::Component* window) : m_pWindow(window) {}

SFirstRunHelp::~SFirstRunHelp() = default;

void SFirstRunHelp::Run()
{
    CheckLibrary();
    // Passwords matter only for a store that is there to log in to.
    if (CheckStore())
        CheckPasswords();
}

void SFirstRunHelp::CheckLibrary()
{
    std::vector<SLibraryInfo> libraries;
    // A library database held at the opening is a library all the same: it is merged once free.
    if (SLibraryMgr::Get()->GetLibrariesOwned(libraries) > 0 || !SLibraryMgr::Get()->GetHeldLibraries().empty())
        return;
    const SFileSpec folder = SLocation::Get()->GetFolder(eLibrariesFolder);
    SLogFile::Get()->LogDate(SString(u"First run: no music library in ") + folder.GetPath());
    // The demo is written only on the user's word: a box that cannot show answers no.
    if (SMessageDialog::Get()->ShowMessage("FIRST_RUN_NO_LIBRARY", SMessageDialogBase::kErrTypeOkCancel,
                                           folder.GetPath()))
    {
        const SFileSpec location = SLocation::Get()->GetFolder(eCommonFolder);
        SLogFile::Get()->LogDate(SString(u"First run: writing the demo library into ") + location.GetPath());
        m_pDemo = std::make_unique<SDemoLibraryBuild>(location.GetNativePath());
    }
}

bool SFirstRunHelp::CheckStore()
{
    const SString host = SLocation::Get()->GetURL(eUrlWebHost);
    if (!SShellStoreClient::IsStoreSetUp())
    {
        // An installation without a store address: say that, rather than name an empty host.
        SLogFile::Get()->LogDate(SString(u"First run: no store address is set (the \"shipping_host\" line of endpoints.txt "
                                         u"in the program's resources, or the TW_SHIPPING_HOST environment variable)"));
        SMessageDialog::Get()->ShowMessage("FIRST_RUN_STORE_NOT_SET", SMessageDialogBase::kErrTypeOk);
        return false;
    }
    if (SInternet().IsAvailable())
        return true;
    SLogFile::Get()->LogDate(SString(u"First run: the store at ") + host + SString(u" cannot be reached"));
    SMessageDialog::Get()->ShowMessage("FIRST_RUN_STORE_UNREACHABLE", SMessageDialogBase::kErrTypeOk, host);
    return false;
}

void SFirstRunHelp::CheckPasswords()
{
    SAccountMgr::Get()->TellIfPasswordCannotBeRemembered();
}

void SFirstRunHelp::OnPeriodicalAction()
{
    if (m_pDemo != nullptr && m_pDemo->IsFinished())
        AddDemo();
}

void SFirstRunHelp::AddDemo()
{
    // The build goes first: a box below runs the ticks again.
    const std::unique_ptr<SDemoLibraryBuild> demo = std::move(m_pDemo);
    std::string error;
    const SFileSpec location = SLocation::Get()->GetFolder(eCommonFolder);
    if (!demo->Complete(error))
    {
        SLogFile::Get()->LogDate(SString(u"First run: the demo library was not made: ") + FirstRunText(error));
        SMessageDialog::Get()->ShowMessage("FIRST_RUN_DEMO_FAILED", SMessageDialogBase::kErrTypeOk,
                                           FirstRunText(error), location.GetPath());
        return;
    }
    SLogFile::Get()->LogDate(SString(u"First run: the demo library was added to ") + location.GetPath());
    // A start without any library left the library database closed: it opens now, on the
    // demo's library databases; an open one takes them in.
    SLibraryMgr* library = SLibraryMgr::Get();
    SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    SResult result;
    if (!library->GetDatabase().IsOpen())
    {
        if (!library->Initialize())
        {
            SLogFile::Get()->LogDate("First run: the library database did not open on the demo library");
            SMessageDialog::Get()->ShowMessage("FIRST_RUN_DEMO_NOT_OPENED", SMessageDialogBase::kErrTypeOk,
                                               location.GetPath());
            return;
        }
        library->UpdateAllLocationsStatuses(&runMode, &result);
    }
    library->BuildWorkingLibraryFile(m_pWindow.getComponent(), &runMode, &result);
    library->CreateUILibrary();
    library->DetectNewLibraries(false, m_pWindow.getComponent());
    library->Changed(SLibraryMgr::kLibChangeCuePaths | SLibraryMgr::kLibChangeReloadAll, true);
}
