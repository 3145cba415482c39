/*
 * Holds the one installed update host and the base behaviour of its methods. The host is kept as a
 * shared pointer that starts as a plain base host and is replaced through Set. The base runs
 * passes without a window, passes a choice on to the manager and writes messages to the log before
 * showing them.
 */
#include "store/update/SUpdateHost.h"

#include "foundation/log/SLogFile.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdatePassRunner.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
std::shared_ptr<SUpdateHost>& UpdateHostInstalled()
{
    static std::shared_ptr<SUpdateHost> installed = std::make_shared<SUpdateHost>();
    return installed;
}
} // namespace

bool SUpdateHost::RunPasses(SUpdatePassRunner& runner, juce::Component* window)
{
    return runner.Run(window);
}

SUpdateHost::EChoice SUpdateHost::OfferPendingDownloads(SUpdateMgr& manager, const std::vector<SUpdateInfo>& entries)
{
    const EChoice choice = AskToInstall(entries, true);
    manager.DisplayCallback(choice);
    return choice;
}

void SUpdateHost::ShowMessage(const char* key, const SString& text)
{
    SLogFile::Get()->LogDate(SString(juce::String(key)) + SString(u": ") + text);
    SMessageDialog::Get()->ShowMessage(key, SMessageDialogBase::kErrTypeOk, text);
}

void SUpdateHost::ShowError(const char* key, long code, const SString& text)
{
    SLogFile::Get()->LogDate(SString(juce::String(key)) + SString(u" ") + SString(code) + SString(u": ") + text);
    SMessageDialog::Get()->ShowError(key, code, text);
}

// The reference stays good only while that host lives. Code that may outlast a later Set should
// hold GetShared instead.
SUpdateHost& SUpdateHost::Get()
{
    return *UpdateHostInstalled();
}

std::shared_ptr<SUpdateHost> SUpdateHost::GetShared()
{
    return UpdateHostInstalled();
}

void SUpdateHost::Set(std::shared_ptr<SUpdateHost> host)
{
    // Null becomes a new base host, so the pointer is never empty and Get can dereference it
    // unchecked.
    UpdateHostInstalled() = host ? std::move(host) : std::make_shared<SUpdateHost>();
}
