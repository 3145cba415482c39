// The project's `FileList`: one `File` node per saved source, by which the project's elements
// find their sources again ("n", and "n.k" for layer k of a multi-layer cue).
#include "sequence/sound/SSoundFileMgr.h"

#include <string>

#include "assembly/blocking/SCueBlockingInfo.h"
#include "foundation/text/SText.h"
#include "sequence/sound/SSoundFileServices.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
const SString kFileList(u"FileList");
const SString kFile(u"File");
const SString kCueID(u"CueID");
const SString kCueName(u"CueName");
const SString kStretchRatio(u"StretchRatio");
const SString kPitchShift(u"PitchShift");
const SString kRequireLayers(u"RequireLayers");
const SString kURL(u"URL");
const SString kFilename(u"Filename");
const SString kLength(u"Length");

/** A text of this module (the string database may be opened again meanwhile, so no pack is kept). */
SString SoundFileMgrXmlModuleString(const char* id, const SString& first = SString())
{
    const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak(__FILE__);
    return pak != nullptr ? pak->GetString(id, first) : FromUtf8(id);
}

/** Allows placeholders and gives them the saved length while a FileList is read; off on every path out. */
class SPlaceholderScope
{
public:
    SPlaceholderScope(bool& allowed, STime& length) : m_Allowed(allowed), m_Length(length) { m_Allowed = true; }
    ~SPlaceholderScope()
    {
        m_Length = STime(0.0);
        m_Allowed = false;
    }
    SPlaceholderScope(const SPlaceholderScope&) = delete;
    SPlaceholderScope& operator=(const SPlaceholderScope&) = delete;

private:
    bool& m_Allowed;
    STime& m_Length;
};

/** The stretch of a saved cue: the ratio in thousandths (the float product, truncated) and the pitch. */
void WriteStretch(SXMLBase& xml, const SStretchSettings& settings)
{
    if (!settings.IsStretchedOrPitched())
        return;
    const float permille = settings.GetTempoRatio() * 1000.0f;
    xml.SetValueLong(static_cast<long>(permille), kStretchRatio);
    xml.SetValueLong(settings.GetPitchShift(), kPitchShift);
}
} // namespace

void SSoundFileMgr::MapSoundFile(SSoundFileMap& map, SSoundFile* file, long n)
{
    map[SString(n)] = file;
    if (file == nullptr || !file->IsMultiLayerParentFile())
        return;
    long k = 0;
    for (const std::shared_ptr<SSoundFile>& layer : file->GetCreateFileVector())
        map[FromUtf8(std::to_string(n) + "." + std::to_string(++k))] = layer.get();
}

namespace
{
/** Whether the file, or one of its layers, is among the sources. */
bool SoundFileMgrXmlPlays(const std::set<const SSoundFile*>& sources, SSoundFile& file)
{
    if (sources.count(&file) != 0)
        return true;
    if (!file.IsMultiLayerParentFile())
        return false;
    for (const std::shared_ptr<SSoundFile>& layer : file.GetCreateFileVector())
        if (sources.count(layer.get()) != 0)
            return true;
    return false;
}
} // namespace

bool SSoundFileMgr::SaveFilesToXML(SXMLBase* xml, DOMNode* project, SSoundFileMap& map, bool onlyUsed,
                                   unsigned long /*version*/, const SSoundFileFlags& projectFlags,
                                   const std::set<const SSoundFile*>* sources)
{
    if (xml == nullptr || xml->GetDatabase() == nullptr || project == nullptr)
        return false;
    DOMNode* list = xml->CreateNode(kFileList, project);
    if (list == nullptr)
        return false;

    long n = 0;
    const SSoundFile::FileVector files = m_OpenFiles;
    for (const std::shared_ptr<SSoundFile>& file : files)
    {
        bool saved = false;
        if (projectFlags.HasUsageFlag(SSoundFileFlags::eCuratorFile))
            saved = file->HasUsageFlag(SSoundFileFlags::eCuratorFile);
        else if (file->HasUsageFlag(SSoundFileFlags::eProjectFile | SSoundFileFlags::eTemporaryProject) &&
                 !file->HasUsageFlag(SSoundFileFlags::eHitFile))
            saved = true;
        else
            // A hit file, and a source only counted in use (taken out of the bin, or the
            // Curator's, while a project's element still plays it), are saved while used: an
            // element whose source the list left out would read back without it.
            saved = file->HasUsageFlag(SSoundFileFlags::eHitFile | SSoundFileFlags::eCountedUse) &&
                    IsSoundFileUsed(file.get());
        if (saved && onlyUsed)
            saved = IsSoundFileUsed(file.get());
        if (!saved && sources != nullptr)
            saved = SoundFileMgrXmlPlays(*sources, *file);
        if (!saved)
            continue;

        DOMNode* node = xml->CreateNode(kFile, list);
        if (node == nullptr)
            return false;
        MapSoundFile(map, file.get(), ++n);
        const SStDefaultNode here(xml, node);
        if (file->HasBlocking())
        {
            SCueBlockingInfo& blocking = *file->GetBlocking();
            xml->SetValueString(blocking.GetID(), kCueID);
            xml->SetValueString(blocking.GetName(), kCueName);
            WriteStretch(*xml, *file);
            if (file->IsMultiLayerParentFile())
                xml->SetValueBool(true, kRequireLayers);
        }
        else if (!file->IsOpened() && file->GetCueID() > 0)
        {
            // The placeholder of a cue that could not be opened is saved as that cue again, so
            // the project still names its cue when the cue comes back.
            xml->SetValueLong(file->GetCueID(), kCueID);
            xml->SetValueString(file->GetBlockTrack().GetName(), kCueName);
            WriteStretch(*xml, *file);
        }
        else
        {
            xml->SetValueString(file->GetFile().GetPath(), kURL);
            xml->SetValueString(file->GetFile().GetFileName(), kFilename);
        }
        xml->SetValueDouble(file->GetFileLength().GetSeconds(), kLength);
    }
    return true;
}

bool SSoundFileMgr::LoadFilesFromXML(SXMLBase* xml, DOMNode* project, const SFileSpec& projectFile, SSoundFileMap& map,
                                     bool* relocated, unsigned long /*version*/, const SSoundFileFlags& projectFlags,
                                     const SRunModeInfo* runMode, SResult* result)
{
    if (relocated != nullptr)
        *relocated = false;
    if (xml == nullptr || xml->GetDatabase() == nullptr || project == nullptr)
        return false;
    DOMNode* list = xml->FindOneOf(kFileList, project);
    if (list == nullptr)
        return false;

    const SPlaceholderScope placeholders(m_bPlaceholdersAllowed, m_PlaceholderLength);
    std::vector<DOMNode*> nodes;
    {
        const SStDefaultNode here(xml, list);
        xml->Query(kFile);
        xml->GetQueryResults(nodes);
    }
    long i = 0;
    for (DOMNode* node : nodes)
    {
        ++i;
        const SStDefaultNode here(xml, node);
        m_PlaceholderLength = STime(xml->GetValueDouble(kLength));
        SSoundFile* source = nullptr;
        if (xml->Exists(kCueID))
        {
            const eLayerMode layers = xml->GetValueBool(kRequireLayers) ? eLayerModeAll : eLayerModeNone;
            const long id = xml->GetValueLong(kCueID);
            SStretchSettings settings;
            if (xml->Exists(kStretchRatio))
            {
                settings.SetTempoRatio(static_cast<float>(xml->GetValueLong(kStretchRatio)) / 1000.0f);
                settings.SetPitchShift(xml->GetValueLong(kPitchShift));
            }
            const short error = OpenCue(id, &source, layers, projectFlags, settings, runMode, result);
            SString name = xml->GetValueString(kCueName);
            if (name.IsEmpty())
                name = SoundFileMgrXmlModuleString("UNKNOWN_CUE_TEXT");
            if (source != nullptr && source->GetBlockTrack().GetName().IsEmpty())
                source->SetDisplayName(name);
            if (error != 0 && SRunModeInfo::AllowsMessages(runMode))
                SMessageDialog::Get()->ShowMessage("PR_MISSING_CUE", SMessageDialogBase::kErrTypeOk, name, SString(id));
        }
        else
        {
            bool moved = false;
            const SFileSpec saved(xml->GetValueString(kURL));
            const SFileSpec file = GetSoundFileServices()->LocateFile(saved, projectFile, moved, runMode, result);
            if (moved && relocated != nullptr)
                *relocated = true;
            OpenFile(nullptr, file, &source, eLayerModeAll, projectFlags, SStretchSettings(), runMode, result);
        }
        MapSoundFile(map, source, i);
    }
    return true;
}
