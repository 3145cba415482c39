/*
 * Passes a web address or a file to its opener with a callback that shows a message box only on
 * failure.
 */
#include "ui/dialogs/SOpenOrTell.h"

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/system/SInternet.h"
#include "foundation/text/FileText.h"
#include "ui/dialogs/SMessageDialog.h"

void SOpenOrTell::WebPage(const SString& address)
{
    if (address.IsEmpty())
    {
        SMessageDialog::Get()->ShowMessage("WEB_PAGE_NO_ADDRESS", SMessageDialogBase::kErrTypeOk);
        return;
    }
    // The callback keeps its own copy of the address, so it can outlive this call.
    SInternet().ShowURL(address, [address](bool shown) {
        if (!shown)
            SMessageDialog::Get()->ShowMessage("WEB_PAGE_NOT_SHOWN", SMessageDialogBase::kErrTypeOk, address);
    });
}

void SOpenOrTell::Location(const SFileSpec& file)
{
    const juce::File item(juce::String::fromUTF8(file.GetNativePath().c_str()));
    // Only the failure message uses this; a path that does not exist is no directory, so a missing
    // /a/b gives /a.
    const SString folder(item.isDirectory() ? item.getFullPathName() : item.getParentDirectory().getFullPathName());
    file.ShowLocation([folder](bool shown) {
        if (!shown)
            SMessageDialog::Get()->ShowMessage("FOLDER_NOT_SHOWN", SMessageDialogBase::kErrTypeOk, folder);
    });
}
