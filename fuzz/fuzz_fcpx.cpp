// FCPX XML documents imported as projects: recognised by content, their markers and music
// placeholder clips read into a new project, as the import of an editor's export does, into a
// timeline and into a Curator scratch project.
//
// The importer hands the imported project to the host plug-in manager, which it finds through
// SHostLinkControl and without which it stops before reading anything: a stand-in that takes
// every call and does nothing is installed for the whole run, so the markers, placeholders and
// lanes are read.

#include <cstddef>
#include <cstdint>

#include "FuzzProject.h"
#include "project/import/SHostLinkControl.h"
#include "project/import/SImporterBase.h"

namespace
{
/** The plug-in manager as the importer sees it, doing nothing. */
class HostLinksStandIn final : public SHostLinkControl
{
public:
    void CreateCommunication(int) override {}
    void CloseConnection(int) override {}
    void SetPluginType(int) override {}
    void SetUsingTimeline(bool) override {}
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitializeProgramFolders();
    static HostLinksStandIn links;
    SHostLinkControl::SetInstance(&links);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Into a timeline (placeholders become placeholder elements) and into a Curator scratch
    // project (markers only, an empty audio track).
    const auto file = fuzz::WriteScratchFile("edit.fcpxml", data, size);
    fuzz::OpenProject(file, SImporterBase::kFlagFCPX);
    fuzz::OpenProject(file, SImporterBase::kFlagFCPX | SImporterBase::kFlagCuratorScratch);
    return 0;
}
