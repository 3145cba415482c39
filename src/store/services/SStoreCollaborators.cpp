/*
 * Keeps the single installed set of collaborators that store code reaches through Get, and sends
 * the base's messages and questions to the application's message dialog.
 */
#include "store/services/SStoreCollaborators.h"

#include "ui/dialogs/SMessageDialog.h"

namespace
{
std::shared_ptr<SStoreCollaborators>& Installed()
{
    static std::shared_ptr<SStoreCollaborators> installed = std::make_shared<SStoreCollaborators>();
    return installed;
}
} // namespace

void SStoreCollaborators::ShowMessage(const char* key, const SString& a, const SString& b)
{
    SMessageDialog::Get()->ShowMessage(key, SMessageDialogBase::kErrTypeOk, a, b);
}

bool SStoreCollaborators::AskDownloadPurchases()
{
    return SMessageDialog::Get()->ShowSimpleAlert(nullptr, 1, SString(u"DOWNLOAD_PURCHASE_ASK"), SString(), true);
}

SStoreCollaborators& SStoreCollaborators::Get()
{
    return *Installed();
}

// Replacing may destroy the former object, so a reference obtained from Get must not be kept
// across this call.
void SStoreCollaborators::Set(std::shared_ptr<SStoreCollaborators> collaborators)
{
    Installed() = collaborators ? std::move(collaborators) : std::make_shared<SStoreCollaborators>();
}
