/*
 * Starts and stops the media framework, and holds the state the movie layer shares: the started
 * mark, the movie count, and the progress box with its text. Starting checks the libavformat
 * version and sets FFmpeg's log level. Progress messages do nothing until a box is registered.
 * SetAlias stands apart and uses none of this state.
 */
#include "media/movie/SQuickTime.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <exception>

#include "foundation/files/SFileSpec.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/text/SText.h"
#include "engine/video/CFFmpegLibraries.h"
#include "media/movie/SAliasRecord.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
std::atomic<bool> s_bInitialized{false};
constexpr int kUserCancelled = -128;
} // namespace

bool SQuickTime::Initialize_QuickTime(bool showMessages, long minimumVersion, bool)
{
    // The exchange sets the mark and tells whether it was already set, so the start runs once. A
    // version that is too old clears it again below, which lets a later call retry.
    if (s_bInitialized.exchange(true))
        return true;
    if (StartVersion() < minimumVersion)
    {
        if (showMessages)
            SMessageDialog::Get()->ShowError(202, SString(u"OLQT"));
        s_bInitialized = false;
        return false;
    }
    // FFmpeg needs no global start since 4.0; only its console chatter is kept to errors, from
    // the moment its libraries open. No network start: the program opens plain files only.
    CFFmpegLibraries::SetLogLevel(AV_LOG_ERROR);
    return true;
}

void SQuickTime::Terminate_QuickTime()
{
    RegisterProgressBox(nullptr);
    s_bInitialized = false;
}

bool SQuickTime::IsInitialized()
{
    return s_bInitialized;
}

long SQuickTime::FrameworkVersion()
{
    return static_cast<long>(avformat_version());
}

long SQuickTime::StartVersion()
{
    // The start does not open FFmpeg (its libraries load at their first call); until then the
    // version is that of the headers, whose major version names the library that will open.
    if (!CFFmpegLibraries::IsLoaded(CFFmpegLibraries::Library::avformat))
        return static_cast<long>(LIBAVFORMAT_VERSION_INT);
    return FrameworkVersion();
}

void SQuickTime::IncrementMovieCount()
{
    ++s_nMovieCreateCount;
}

void SQuickTime::DecrementMovieCount()
{
    --s_nMovieCreateCount;
}

long SQuickTime::GetMovieCount()
{
    return s_nMovieCreateCount;
}

void SQuickTime::RegisterProgressBox(SProgressBoxBase* box)
{
    // Only the pointer is kept, so the box must be unregistered with null before it is destroyed.
    s_pProgressBox = box;
}

SProgressBoxBase* SQuickTime::GetProgressBox()
{
    return s_pProgressBox;
}

void SQuickTime::SetProgressString(const SString& text)
{
    s_sProgressString = text;
}

int SQuickTime::CustomProgressProc(short message, long percent)
{
    SProgressBoxBase* box = s_pProgressBox;
    if (box == nullptr)
        return 0;
    try
    {
        // The default text is stored in the shared string, so later operations show it too until
        // SetProgressString replaces it.
        if (s_sProgressString.IsEmpty())
        {
            const auto strings = SText::Get()->GetStringPak(__FILE__);
            s_sProgressString = strings->GetString("DEFAULT_PROGRESS_MESSAGE");
        }
        switch (message)
        {
        case kProgressOpen:
            box->SetTitle(SAppInfo::Get()->GetProductName());
            box->SetTaskMessage(s_sProgressString);
            box->SetMaximumValue(100);
            box->Begin();
            break;
        case kProgressUpdate:
            // Half done arrives as 0x8000: 32768 × 100 / 65536 gives 50. Multiplying before
            // dividing keeps the fraction, and long long gives the product room where long has 32
            // bits.
            box->SetCurrentValue(static_cast<long>(static_cast<long long>(percent) * 100 / 0x10000));
            // Cancelling is reported only in answer to an update; open and close return 0 whatever
            // the user did.
            if (box->IsCancelled())
                return kUserCancelled;
            break;
        case kProgressClose:
            box->Finish();
            break;
        default:
            break;
        }
    }
    catch (const std::exception&)
    {
        // Exceptions are turned into an error code here, so a caller sees a standard exception
        // only as -1.
        return -1;
    }
    return 0;
}

int SQuickTime::SetAlias(SFileSpec& file, const SDataBlock* alias)
{
    SAliasRecord record;
    // Whatever the reason parsing failed, the caller gets the one parameter error, and the file is
    // left as it was.
    if (SAliasRecord::Parse(alias, record) != SAliasRecord::kNoErr)
        return SAliasRecord::kParamErr;
    if (const SFileSpec stored = record.GetStoredLocation(); stored.IsValid() && stored.Exists())
    {
        file = stored;
        return 0;
    }
    if (record.GetPOSIXPath().empty())
        return SAliasRecord::kFileNotFound;
    // This path was not found here, so 0 does not mean that the target exists; callers must test
    // the file themselves.
    file = SFileSpec::FromNativePath(record.GetPOSIXPath(), record.IsFolder());
    return 0;
}
