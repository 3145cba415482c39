/*
 * Connects the content updater to the parts of the program above it: Ogg decoding, the hit-file
 * list and the main window.
 */
#include "app/shell/store/SAppUpdateHost.h"

#include <memory>

#include "app/shell/windows/SAppWindowHost.h"
#include "app/shell/controller/SApplicationController.h"
#include "media/ogg/SOggCodec.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "store/update/SUpdateHost.h"

namespace
{
class SAppUpdateHost : public SUpdateHost
{
public:
    int16_t DecodeOgg(int quality, const SFileSpec& source, const SFileSpec& destination, SProgressBoxBase* box) override
    {
        return SOggCodec::OGG_Decompress_Helper(quality, source, destination, box);
    }
    void LoadHitFileInfo() override
    {
        // Without a sound-file manager the reload is skipped.
        if (SSoundFileMgr* manager = SSoundFileMgr::GetIfExists())
            manager->LoadHitFileInfo();
    }
    bool OpenProject(const SFileSpec& file) override
    {
        SAppWindowHost* window = SApplicationController::Window();
        // Having no main window counts as a failed open; the null test must come first, since it
        // guards the call.
        return window != nullptr && window->OpenDocument(file);
    }
};
} // namespace

void InstallUpdateHost()
{
    SUpdateHost::Set(std::make_shared<SAppUpdateHost>());
}
