// Opening and saving the project document: the choice of reader by file kind, the project
// file's `Project` document read and written, and the exclusive use of the project file.
#include "project/document/SProjectData.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/files/SFileErrors.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SExternalSourceInfo.h"
#include "project/document/SProjectErrorBox.h"
#include "project/import/SDocumentImportController.h"
#include "project/locate/SLocatorBase.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
const SString kProjectPath(u"/Project");
const SString kProjectRoot(u"Project");
const SString kSeqTrackPath(u"/Project/SeqTrack");
const SString kExternalSourcePath(u"/Project/ExternalSource");
const SString kAppTag(u"apptag");
const SString kPlatform(u"platform");
const SString kVersion(u"version");
const SString kLastDefaultTrackNum(u"LastDefaultTrackNum");
const SString kVideoFile(u"VideoFile");
const SString kVideoVolume(u"VideoVolume");
const SString kVideoOffset(u"VideoOffset");
const SString kVideoLength(u"VideoLength");
const SString kExportPath(u"ExportPath");
const SString kSoundTrackVolume(u"SoundTrackVolume");
const SString kLeftEdgeTime(u"LeftEdgeTime");
const SString kAdditionalInfo1(u"AdditionalInfo1");
const SString kProjectDataFileHere;

// Written as they always were, so files stay exchangeable with every installation.
const SString kAppTagValue(u"QVR");
const SString kPlatformValue(u"MAC");

constexpr long kProjectDataFileFileInUseReason = 12;
constexpr unsigned long kImportFcpx = 0x8;
constexpr unsigned long kImportAvid = 0x10;

bool ProjectDataFileInVolumeRange(float volume)
{
    return volume >= 0.0f && volume <= 2.0f;
}

SString LowerExtension(const SFileSpec& file)
{
    return FromUtf8(juce::String(Utf8(file.GetFileNameExtension()).c_str()).toLowerCase().toStdString());
}

/** A file given by path text; invalid for empty text. */
SFileSpec FileOf(const SString& path)
{
    return path.IsEmpty() ? SFileSpec() : SFileSpec(path);
}
} // namespace

int SProjectData::Open(const SFileSpec& file, const SBitFlags& flags, eProjectSaveType& saveType,
                       const SRunModeInfo* runMode, SResult* result)
{
    // A file that is not there (a recent file since moved) is said to be missing, not taken for
    // a project whose own files are missing.
    if (!file.IsValid() || !file.Exists())
    {
        if (SRunModeInfo::AllowsMessages(runMode))
            SProjectErrorBox::Show(SFileError::kNotFound, "OpSq", file);
        return SFileError::kNotFound;
    }
    const SString extension = LowerExtension(file);
    if (extension == SString(u"wav") || extension == SString(u"wave") || extension == SString(u"aif") ||
        extension == SString(u"aiff"))
        return OpenEmbeddedProj(file, saveType, runMode, result);
    return OpenRegProj(file, flags, saveType, runMode, result);
}

int SProjectData::OpenRegProj(const SFileSpec& file, const SBitFlags& flags, eProjectSaveType& saveType,
                              const SRunModeInfo* runMode, SResult* result)
{
    ClearSummary();
    m_ProjectFile.ReleaseExclusiveUse();
    saveType = eSaveTypeNone;

    // Every file is outside input: a size no project or editor file reaches is refused before
    // anything routes or reads it.
    if (file.Size() > kMaxProjectFileSize)
    {
        m_ProjectFile.Reset();
        if (SRunModeInfo::AllowsMessages(runMode))
            SMessageDialog::Get()->ShowMessage("PR_FILE_TOO_LARGE", SMessageDialogBase::kErrTypeOk, file.GetFileName());
        return kErrFileTooLarge;
    }

    const std::uint32_t openFlags = flags.m_Flags;
    if ((openFlags & (kImportFcpx | kImportAvid)) != 0 || (openFlags & 0x5) == 0x5)
        return ImportEditorFile(file, flags, saveType, runMode);

    if (SFileSpec(file).IsExclusiveUse())
    {
        m_ProjectFile.SetExclusiveUse();
        if (SRunModeInfo::AllowsMessages(runMode))
            SProjectErrorBox::Show(SFileError::kLocked, "pdOF", file);
        if (result != nullptr)
            result->m_lErrorCode = kProjectDataFileFileInUseReason;
        return SFileError::kLocked;
    }

    m_ProjectFile = file;
    const SString extension = LowerExtension(file);
    if (extension == SString(u"xml") || file.GetLongExtension().CompareIgnoreCase(SString(u"fcpxml")) == 0)
    {
        // An editor's document becomes a new project without a project file of its own.
        m_ProjectFile.Reset();
        const int code = ImportEditorFile(file, flags, saveType, runMode);
        if (code == 0)
            DocumentChanged();
        return code;
    }

    SXMLDatabase document(&m_ProjectFile);
    document.SetLogParseErrors(false);
    if (document.Open())
    {
        const int code = PostProjectOpen(document, saveType, runMode, result);
        if (code == 0)
        {
            m_ProjectFile.SetExclusiveUse();
            saveType = eSaveTypeProjectFile;
        }
        return code;
    }
    // An XML document that declares entities is refused as it stands: no project holds any,
    // and its attributes could expand them without end. So is one with an element of more
    // attributes than any project's, which the parser would take minutes over.
    if (document.GetRefusal() != SXMLDatabase::eRefusal::eNone)
    {
        const bool entities = document.WasRefusedForEntities();
        m_ProjectFile.Reset();
        if (SRunModeInfo::AllowsMessages(runMode))
            SMessageDialog::Get()->ShowMessage(entities ? "PR_DECLARES_ENTITIES" : "PR_TOO_MANY_ATTRIBUTES",
                                               SMessageDialogBase::kErrTypeOk, file.GetFileName());
        return entities ? kErrDeclaresEntities : kErrTooManyAttributes;
    }

    // Anything that is no XML goes to the legacy reader; the document it builds has no project
    // file, so it is saved in the current format under a new name.
    m_ProjectFile.Reset();
    int code = 0;
    {
        const SStSuspendChanges suspend;
        code = OpenOldSequenceFileFormat(file, runMode, result);
    }
    if (code != 0)
        return code;
    DocumentChanged();
    saveType = eSaveTypeLegacy;
    return 0;
}

int SProjectData::ImportEditorFile(const SFileSpec& file, const SBitFlags& flags, eProjectSaveType& saveType,
                                   const SRunModeInfo* runMode)
{
    SString reason;
    const int code = SDocumentImportController::Get()->Import(file, flags, *this, saveType, &reason);
    // An importer that refused the file for a reason the user can act on says so.
    if (code != 0 && !reason.IsEmpty() && SRunModeInfo::AllowsMessages(runMode))
        SMessageDialog::Get()->ShowMessage("PR_IMPORT_REFUSED", SMessageDialogBase::kErrTypeOk, file.GetFileName(),
                                           reason);
    return code;
}

int SProjectData::PostProjectOpen(SXMLDatabase& document, eProjectSaveType& /*saveType*/, const SRunModeInfo* runMode,
                                  SResult* result)
{
    DOMNode* project = document.FindOneOf(kProjectPath);
    if (project == nullptr)
    {
        m_ProjectFile.Reset();
        return kErrNoProjectRoot;
    }

    bool loaded = false;
    bool relocated = false;
    {
        const SStDefaultNode here(&document, project);
        const SStSuspendChanges suspend;

        // apptag and platform are read and have no effect; any version is read.
        const long version = document.GetAttributeLong(kVersion, kProjectDataFileHere);
        m_ulDefaultTrackNum = document.GetAttributeUnsignedLong(kLastDefaultTrackNum, kProjectDataFileHere);

        SFileSpec video = FileOf(document.GetValueString(kVideoFile));
        if (video.IsValid())
        {
            bool videoMoved = false;
            SLocatorBase locator;
            if (locator.ResolveAndLocateSpec(video, m_ProjectFile, &videoMoved, runMode, result) == 0)
            {
                SetRefVideo(video);
                relocated = videoMoved;
            }
            const auto volume = static_cast<float>(document.GetValueDouble(kVideoVolume));
            if (volume != m_fVideoVolume && ProjectDataFileInVolumeRange(volume))
                m_fVideoVolume = volume;
            const double offset = document.GetValueDouble(kVideoOffset);
            const double length = document.GetValueDouble(kVideoLength);
            m_RefVideoRange = SRangeTime(STime(offset), STime(length > 0.0 ? offset + length : 0.0));
        }

        // A file without the soundtrack volume plays at unity, not silent.
        const SString soundTrackVolume = document.GetValueString(kSoundTrackVolume);
        if (!soundTrackVolume.IsEmpty())
        {
            const auto volume = static_cast<float>(soundTrackVolume.GetDoubleValue());
            if (volume != m_fSoundTrackVolume && ProjectDataFileInVolumeRange(volume))
                m_fSoundTrackVolume = volume;
        }

        const SFileSpec exportPath = FileOf(document.GetValueString(kExportPath));
        if (exportPath.IsValid() && exportPath != m_ExportSpec)
            m_ExportSpec = exportPath;
        const double leftEdge = document.GetValueDouble(kLeftEdgeTime);
        if (std::fabs(leftEdge - m_LeftEdge.GetSeconds()) >= 1e-5)
            m_LeftEdge = STime(leftEdge);
        SetAdditionalInfo1(document.GetValueString(kAdditionalInfo1));

        if (DOMNode* external = document.FindOneOf(kExternalSourcePath))
        {
            m_pExternalSource = std::make_unique<SExternalSourceInfo>();
            m_pExternalSource->Serialize(true, &document, external, static_cast<unsigned long>(version));
            document.SetDefaultNode(project);
        }

        SSoundFileMap files;
        bool filesMoved = false;
        LoadFileList(document, files, filesMoved, static_cast<unsigned long>(version), runMode, result);
        relocated = relocated || filesMoved;
        loaded = LoadSeqTracks(document, files, static_cast<unsigned long>(version));
    }
    document.Close();
    ClearSummary();
    m_bTrackSummaryStale = true;

    if (!loaded)
        return kErrReadTracks;
    if (relocated)
        DocumentChanged(); // the document shows as modified, so the new places get saved
    return 0;
}

bool SProjectData::LoadFileList(SXMLBase& xml, SSoundFileMap& files, bool& relocated, unsigned long version,
                                const SRunModeInfo* runMode, SResult* result)
{
    relocated = false;
    DOMNode* project = xml.FindOneOf(kProjectPath);
    return project != nullptr && SSoundFileMgr::Get()->LoadFilesFromXML(&xml, project, m_ProjectFile, files,
                                                                         &relocated, version, GetSoundFileFlags(),
                                                                         runMode, result);
}

bool SProjectData::LoadSeqTracks(SXMLBase& xml, SSoundFileMap& files, unsigned long version)
{
    m_pRoot->ClearChildTracks();
    DOMNode* node = xml.FindOneOf(kSeqTrackPath);
    if (node == nullptr || !m_pRoot->Serialize(true, &xml, node, files, version, false))
        return false;
    if (GetMasterMarkerTrack() == nullptr)
        m_pRoot->CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers, SSeqTrack::kAppend);
    if (m_pRoot->GetNumChildTracks(static_cast<SSeqTrackBase::eTrackUsage>(0x3), false) == 0)
        if (const auto audio = m_pRoot->CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio,
                                                         SSeqTrack::kAppend))
            audio->SetSelected(true);
    return m_pRoot->GetNumChildTracks(SSeqTrackBase::eUsageNone, false) > 0;
}

int SProjectData::Save(const SFileSpec& file, bool /*deleteFirst*/, const SRunModeInfo*, SResult*)
{
    m_ProjectFile.ReleaseExclusiveUse();
    if (SFileSpec(file).IsExclusiveUse())
    {
        m_ProjectFile.SetExclusiveUse();
        SProjectErrorBox::Show(SFileError::kLocked, "pdSF", file);
        return SFileError::kLocked;
    }

    // The old file is never deleted first: the document is written beside it, flushed, and
    // renamed over it, so a failed or interrupted save leaves the previous project whole.
    int code = 0;
    {
        SXMLDatabase document(&file);
        code = PrepareProjectForSave(document);
        if (code == 0 && !document.Save(&file, false, true))
            code = kErrWriteFile;
        document.Close();
    }
    if (code != 0)
    {
        // The document still belongs to the file it had: a file that was never written is not its own.
        m_ProjectFile.SetExclusiveUse();
        SProjectErrorBox::Show(code, "SvSq", file);
        return code;
    }
    m_ProjectFile = file;
    m_ProjectFile.SetExclusiveUse();
    return code;
}

int SProjectData::PrepareProjectForSave(SXMLDatabase& document)
{
    int code = 0;
    if (!document.CreateDocument(kProjectRoot))
        code = kErrCreateDocument;
    DOMNode* project = code == 0 ? document.FindOneOf(kProjectPath) : nullptr;
    if (code == 0 && project == nullptr)
        code = kErrNoProjectRoot;

    if (code == 0)
    {
        const SStDefaultNode here(&document, project);
        bool written = document.SetAttributeString(kAppTag, kAppTagValue, kProjectDataFileHere);
        written = document.SetAttributeString(kPlatform, kPlatformValue, kProjectDataFileHere) && written;
        written = document.SetAttributeLong(kVersion, kCurrentVersion, kProjectDataFileHere) && written;
        written = document.SetAttributeUnsignedLong(kLastDefaultTrackNum, m_ulDefaultTrackNum, kProjectDataFileHere) && written;
        if (!written)
            code = kErrWriteSetting;

        if (code == 0 && m_RefVideo.IsValid())
        {
            const double start = m_RefVideoRange.GetStart().GetSeconds();
            // A range that ends before it starts has no length, and neither has one that ends at
            // 0, the end a read gives a range stored without length ([offset, 0], also for an
            // offset below 0): so a range read back is written back as it was read.
            const double end = m_RefVideoRange.GetEnd().GetSeconds();
            const double length = std::abs(end) < STime::kTolerance ? 0.0 : std::max(0.0, end - start);
            if (!document.SetValueString(m_RefVideo.GetPath(), kVideoFile) ||
                !document.SetValueDouble(m_fVideoVolume, kVideoVolume) ||
                !document.SetValueDouble(start, kVideoOffset) || !document.SetValueDouble(length, kVideoLength))
                code = kErrWriteSetting;
        }
        if (code == 0)
        {
            if ((m_ExportSpec.IsValid() && !document.SetValueString(m_ExportSpec.GetPath(), kExportPath)) ||
                !document.SetValueDouble(m_fSoundTrackVolume, kSoundTrackVolume) ||
                !document.SetValueDouble(m_LeftEdge.GetSeconds(), kLeftEdgeTime) ||
                !document.SetValueString(m_AdditionalInfo, kAdditionalInfo1) ||
                (m_pExternalSource != nullptr &&
                 !m_pExternalSource->Serialize(false, &document, project, static_cast<unsigned long>(kCurrentVersion))))
                code = kErrWriteSetting;
        }
    }

    SSoundFileMap files;
    SaveFileList(document, files, static_cast<unsigned long>(kCurrentVersion));
    if (!SaveTrackGroup(document, files, static_cast<unsigned long>(kCurrentVersion)))
        code = kErrWriteTracks;
    return code;
}

bool SProjectData::SaveFileList(SXMLBase& xml, SSoundFileMap& files, unsigned long version)
{
    DOMNode* project = xml.FindOneOf(kProjectPath);
    // Every source a saved element or track plays is listed, whatever its usage says now.
    std::set<const SSoundFile*> sources;
    m_pRoot->GetSavedSoundFiles(sources);
    return project != nullptr &&
           SSoundFileMgr::Get()->SaveFilesToXML(&xml, project, files, false, version, GetSoundFileFlags(), &sources);
}

bool SProjectData::SaveTrackGroup(SXMLBase& xml, SSoundFileMap& files, unsigned long version)
{
    DOMNode* project = xml.FindOneOf(kProjectPath);
    return project != nullptr && m_pRoot->Serialize(false, &xml, project, files, version, false);
}
