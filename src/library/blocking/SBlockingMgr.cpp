#include "library/blocking/SBlockingMgr.h"

#include <cmath>

#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/jobs/SFileDecompressor.h"
#include "foundation/jobs/SFileDownloader.h"
#include "foundation/files/SFileOps.h"
#include "foundation/system/SInternet.h"
#include "foundation/system/SLocation.h"
#include "foundation/log/SLogFile.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
#include "library/manager/SLibraryMgr.h"
#include "ui/dialogs/SMessageDialog.h"

/** A cue's prepared blocking and the library file whose document it views. */
struct SBlockingMgr::SPreparedBlocking
{
    SPreparedBlocking(std::shared_ptr<SLibraryBlocking> owner, const SCueBlockingInfo& view)
        : file(std::move(owner)), blocking(view)
    {
    }

    std::shared_ptr<SLibraryBlocking> file; // declared first, so it outlives the view
    SCueBlockingInfo blocking;
};

namespace {

std::unique_ptr<SBlockingMgr>& Instance()
{
    static std::unique_ptr<SBlockingMgr> instance;
    return instance;
}

/** A scaled blocking and the document of its own that it views. */
struct SScaledBlocking
{
    SScaledBlocking(std::unique_ptr<SLibraryBlocking> owner, const SCueBlockingInfo& view)
        : file(std::move(owner)), blocking(view)
    {
    }

    std::unique_ptr<SLibraryBlocking> file;
    SCueBlockingInfo blocking;
};

/** The "Encoding" folder with a file name, cleaned to one path component; invalid when refused. */
SFileSpec EncodingFile(const SString& name)
{
    SFileSpec file = SLocation::Get()->GetFolder(eEncodingFolder);
    if (!file.IsValid() || file.AppendToPath(SFileSpec::String2ValidFileName(name)) != 0)
        return SFileSpec();
    return file;
}

void DeleteFile(const SFileSpec& file)
{
    if (file.IsValid() && file.Exists())
        SFileOps(file).Delete();
}

void TellDownloadFailed()
{
    SMessageDialog::Get()->ShowMessage("LIBMGR_BLOCKING_FILE_DOWNLOAD_FAILED", SMessageDialogBase::kErrTypeOk);
}

} // namespace

SBlockingMgr* SBlockingMgr::Get()
{
    if (!Instance())
        Instance() = std::make_unique<SBlockingMgr>();
    return Instance().get();
}

void SBlockingMgr::Destroy()
{
    Instance().reset();
}

SBlockingMgr::SBlockingMgr()
{
    SXMLDatabase::InitializeXMLFramework();
}

SBlockingMgr::~SBlockingMgr()
{
    // A blocking a caller still holds keeps its document; everything else goes now.
    m_CueBlockings.clear();
    m_LibraryFiles.clear();
    SXMLDatabase::TerminateXMLFramework();
}

SFileSpec SBlockingMgr::GetBlockingFilePath(const SLibraryInfo& library)
{
    SFileSpec file = EncodingFile(library.GetBlockingFileName());
    if (file.IsValid() && file.SetFileNameExtension(SString(kBlockingExtension)) != 0)
        return SFileSpec();
    return file;
}

std::shared_ptr<SLibraryBlocking> SBlockingMgr::OpenLibraryFile(const SCueInfo& cue) const
{
    if (const auto found = m_LibraryFiles.find(cue.GetLibraryName()); found != m_LibraryFiles.end())
        return found->second;

    SLibraryInfo library;
    if (!SLibraryMgr::Get()->GetLibraryFromID(cue.GetLibraryID(), library))
        return nullptr;
    const SFileSpec path = GetBlockingFilePath(library);
    if (!path.IsValid())
        return nullptr;
    if (!path.Exists())
    {
        // A download that failed is not tried again (nor told again) for every other cue of
        // the library asked for in this session.
        if (m_FailedDownloads.count(cue.GetLibraryName()) != 0)
            return nullptr;
        if (!DownloadBlockingFile(library))
        {
            m_FailedDownloads.insert(cue.GetLibraryName());
            return nullptr;
        }
    }

    auto file = std::make_shared<SLibraryBlocking>();
    if (!file->Open(&path))
        return nullptr;
    m_LibraryFiles[cue.GetLibraryName()] = file;
    return file;
}

std::shared_ptr<SBlockingMgr::SPreparedBlocking> SBlockingMgr::Prepared(const SCueInfo& cue) const
{
    if (const auto found = m_CueBlockings.find(cue.GetCueID()); found != m_CueBlockings.end())
        return found->second;
    if (cue.GetLibraryName().IsEmpty() || cue.GetLibraryID() == 0)
        return nullptr;

    const std::shared_ptr<SLibraryBlocking> file = OpenLibraryFile(cue);
    if (!file)
        return nullptr;
    const std::unique_ptr<SCueBlockingInfo> found = file->GetBlocking(cue.GetCueID());
    if (!found || !found->Exists(SString(u"Blocking[B]")))
        return nullptr;

    // The catalogue's tempo replaces the file's, in memory only.
    auto prepared = std::make_shared<SPreparedBlocking>(file, *found);
    SCueBlockingInfo& blocking = prepared->blocking;
    const float tempo = cue.GetTempo();
    const float tempo2 = cue.GetTempo2();
    blocking.SetBPM(static_cast<double>(tempo2));
    blocking.CalcOptimumBeatsPerBlock(static_cast<long>(tempo), static_cast<long>(tempo2));
    blocking.IdentifySections();
    blocking.LoadBeatData(std::fabs(tempo2 - tempo) > 0.0001f);
    m_CueBlockings[cue.GetCueID()] = prepared;
    return prepared;
}

SCueBlockingInfo* SBlockingMgr::LoadBlockingFile(const SCueInfo& cue) const
{
    const std::shared_ptr<SPreparedBlocking> prepared = Prepared(cue);
    return prepared ? &prepared->blocking : nullptr;
}

std::shared_ptr<SCueBlockingInfo> SBlockingMgr::LoadVerifyBlockingFile(const SCueInfo& cue, const STime& soundLength,
                                                                       const SStretchSettings& stretch)
{
    const std::shared_ptr<SPreparedBlocking> prepared = Prepared(cue);
    if (!prepared)
        return nullptr;
    std::shared_ptr<SCueBlockingInfo> blocking(prepared, &prepared->blocking);

    if (stretch.IsStretched())
    {
        // The scaled copy lives in a document of its own, so the cached blocking stays as it is.
        // It is scaled by the ratio the stretched sound was rendered at (cut to three
        // decimals), or a long cue's blocking would miss the sound's length.
        const SCueBlockingInfo& original = prepared->blocking;
        const float ratio = stretch.GetRenderedTempoRatio();
        auto document = std::make_unique<SLibraryBlocking>();
        document->Open();
        const std::unique_ptr<SCueBlockingInfo> imported = document->AddBlocking(original);
        if (!imported)
            return nullptr;
        auto scaled = std::make_shared<SScaledBlocking>(std::move(document), *imported);
        scaled->blocking.ScaleBlockTimes(1.0f / ratio, true);
        scaled->blocking.SetBPM(static_cast<double>(ratio) * original.GetBPM());
        scaled->blocking.SetBeatsPerBar(original.GetBeatsPerBar());
        scaled->blocking.IdentifySections();
        blocking = std::shared_ptr<SCueBlockingInfo>(scaled, &scaled->blocking);
    }

    if (std::fabs((soundLength - blocking->GetLength()).GetSeconds()) < kLengthTolerance)
        return blocking;
    return nullptr;
}

bool SBlockingMgr::DownloadBlockingFile(const SLibraryInfo& library) const
{
    const SString url = library.GetBlockingURL();
    if (url.IsEmpty())
        return false;
    const SFileSpec source(url, false);
    const SFileSpec final = GetBlockingFilePath(library);
    if (!source.IsValid() || !final.IsValid())
        return false;
    if (final.Exists())
        return true;
    // The archive takes the name the URL ends in, cleaned to one component of the folder.
    const SFileSpec target = EncodingFile(source.GetFileName());
    if (!target.IsValid())
        return false;
    if (!SInternet().IsAvailable())
        return false;
    if (target == final)
    {
        // Unpacking would end by deleting the archive, which here is the blocking file itself.
        TellDownloadFailed();
        return false;
    }

    SFileDownloader downloader(source, target);
    if (!downloader.Open())
    {
        SLogFile::Get()->Log(SString(u"Failed to download libary blocking file: ") + final.GetPath());
        return false;
    }
    const bool downloaded = downloader.Process();
    downloader.Close();
    if (!downloaded || !target.Exists())
    {
        DeleteFile(target);
        TellDownloadFailed();
        return false;
    }

    SFileDecompressor decompressor(target, target.GetSpecNoFileName());
    if (!decompressor.Open())
    {
        DeleteFile(target);
        TellDownloadFailed();
        return false;
    }
    const bool unpacked = decompressor.Process();
    decompressor.Close();
    DeleteFile(target);
    if (!unpacked || !final.Exists())
    {
        TellDownloadFailed();
        return false;
    }

    if (SLibraryMgr::Get()->SynchronizeAllSupportOfType(SString(kBlockingExtension), eEncodingFolder, nullptr,
                                                        nullptr) == -1)
    {
        SMessageDialog::Get()->ShowError(-45, SString(u"DBff"));
        return false;
    }
    return true;
}
