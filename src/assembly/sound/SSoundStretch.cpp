/*
 * Renders a range of a sound file through SoundTouch into a 16-bit stereo WAV. Stretch reads the
 * range segment by segment, interleaves each package, feeds it to SoundTouch and lets
 * StretchWriter drain what comes out into the temporary file. SoundTouch holds samples back, so
 * its output does not match its input step by step and a flush is needed at the end. Only a
 * complete render whose file closed successfully is committed; otherwise the temporary is
 * discarded.
 */
#include "assembly/sound/SSoundStretch.h"

#include <soundtouch/SoundTouch.h>

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "assembly/sound/SSegmentedRange.h"
#include "assembly/sound/SSoundDataLoaderJuce.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
// The 16-bit stereo WAV copy under its temporary name, and SoundTouch's output drained into it.
class StretchWriter
{
public:
    StretchWriter(SReplacementFile& file, long rate)
    {
        // Through the temporary's own descriptor: a write the disk had no room for is known.
        std::unique_ptr<juce::OutputStream> stream = file.CreateOutputStream();
        if (stream == nullptr)
            return;
        juce::WavAudioFormat wav;
        m_Writer.reset(wav.createWriterFor(stream.get(), static_cast<double>(rate), 2, 16, {}, 0));
        if (m_Writer != nullptr)
            stream.release(); // the writer owns it now
    }

    bool IsOpen() const { return m_Writer != nullptr; }
    bool Failed() const { return m_bFailed; }
    juce::int64 FramesWritten() const { return m_lWritten; }

    /** Appends everything SoundTouch has ready, in blocks of up to kDrainFrames frames. */
    void Drain(soundtouch::SoundTouch& touch)
    {
        // SoundTouch counts frames, not floats, so a block of 1024 frames fills 2048 interleaved
        // floats.
        unsigned n = 0;
        while (!m_bFailed && (n = touch.receiveSamples(m_Interleaved, SSoundStretch::kDrainFrames)) > 0)
        {
            for (unsigned k = 0; k < n; ++k)
            {
                m_Left[k] = m_Interleaved[2 * k];
                m_Right[k] = m_Interleaved[2 * k + 1];
            }
            const float* channels[2] = {m_Left, m_Right};
            m_bFailed = !m_Writer->writeFromFloatArrays(channels, 2, static_cast<int>(n));
            m_lWritten += n;
        }
    }

    /** Writes the final sizes into the header and closes the file; false when that failed. */
    bool Close()
    {
        if (m_Writer == nullptr)
            return false;
        const bool flushed = m_Writer->flush();
        // Destroying the writer releases the stream, which has to happen before the caller commits
        // or discards the file.
        m_Writer.reset();
        return flushed && !m_bFailed;
    }

private:
    std::unique_ptr<juce::AudioFormatWriter> m_Writer;
    float m_Interleaved[2 * SSoundStretch::kDrainFrames];
    float m_Left[SSoundStretch::kDrainFrames];
    float m_Right[SSoundStretch::kDrainFrames];
    juce::int64 m_lWritten = 0;
    bool m_bFailed = false;
};
} // namespace

bool SSoundStretch::Stretch(const SSeqTrack*, bool quiet, void* ownerWindow)
{
    if (!m_Source.IsValid() || !m_Target.IsValid())
        return false;

    SSoundDataLoaderJuce loader(m_Source, 0);
    // This call loads the source; the rate passed as 0 is replaced only then, so GetSampleRate
    // must come after it.
    const STime length = loader.GetLength();
    if (length.GetSeconds() <= STime::kTolerance)
        return false; // nothing to render
    const long rate = loader.GetSampleRate();

    soundtouch::SoundTouch touch;
    touch.setSampleRate(static_cast<unsigned>(rate));
    // Two channels whatever the file has, since a package repeats mono on both sides and leaves
    // out channels past the second.
    touch.setChannels(2);
    touch.setTempo(m_fTempoRatio);
    touch.setPitchSemiTones(static_cast<int>(m_lPitchShift));
    touch.setRateChange(m_fRateChange);

    SRangeTime range = m_Range;
    if (range.GetStart() == STime(-1.0))
        range.SetTimes(STime(0.0), length);
    // Once the whole-file case is settled, an empty range leaves nothing to render and would make
    // the percentage divide by zero.
    if (range.GetLength() == STime(0.0))
        return false;
    SSegmentedRange segments(range);
    segments.SetSegmentLength(STime(static_cast<double>(kSegmentLength)));
    const double rangeLength = range.GetLength().GetSeconds();

    const auto pak = SText::Get()->GetStringPak(__FILE__);
    // Keeps the box alive until the function returns when the caller supplied none.
    std::unique_ptr<SProgressBox> ownBox;
    SProgressBoxBase* progress = nullptr;
    if (!quiet)
    {
        progress = m_pProgress;
        if (progress == nullptr)
        {
            ownBox = std::make_unique<SProgressBox>(ownerWindow, true);
            progress = ownBox.get();
        }
        progress->Begin();
        progress->SetTaskMessage(pak->GetString("SOUNDSTRETCH_PROGRESS") + m_Source.GetFileName());
        progress->SetMaximumValue(segments.NumSegments());
    }

    SReplacementFile output(m_Target);
    if (!output.GetTemporary().IsValid())
    {
        if (progress != nullptr)
            progress->Finish();
        return false;
    }
    StretchWriter writer(output, rate);

    SSoundPackageFloat package;
    std::vector<float> interleaved;
    bool cancelled = false;
    bool complete = false;
    // A writer that could not open skips the loop, leaving complete false, so the output is
    // discarded.
    while (writer.IsOpen() && !writer.Failed())
    {
        segments.NextSegment();
        const double read = loader.LoadSegment(package, segments.GetSegment());
        if (progress != nullptr && progress->IsCancelled())
        {
            cancelled = true;
            break;
        }
        if (read <= STime::kTolerance)
        {
            // Nothing more to read: complete only when less than one sample of the range was left.
            if ((range.GetEnd() - segments.GetSegment().GetStart()).GetSeconds() * static_cast<double>(rate) < 1.0)
            {
                // Samples still inside SoundTouch belong to the copy. At 44100, 0.00001 s left is
                // 0.441 of a sample and counts as the end; 0.5 s left is 22050 samples, so a range
                // running that far past the file fails.
                touch.flush();
                writer.Drain(touch);
                complete = true;
            }
            break;
        }
        // A short read shortens the segment, so the end test below goes by what was delivered.
        segments.SetSegmentLength(STime(read));

        const unsigned long frames = package.GetUsed();
        interleaved.resize(2 * frames);
        const float* left = package.GetLeft();
        const float* right = package.GetRight();
        for (unsigned long k = 0; k < frames; ++k)
        {
            interleaved[2 * k] = left[k];
            interleaved[2 * k + 1] = right[k];
        }
        touch.putSamples(interleaved.data(), static_cast<unsigned>(frames));

        const bool atEnd = segments.SegmentReachesEnd();
        // Flushed before the drain so that the tail is written in this same pass.
        if (atEnd)
            touch.flush();
        writer.Drain(touch);

        if (progress != nullptr)
        {
            // The percentage is that of the segment's start: 1.0 s into a 2.5 s range shows 40.
            SString message;
            message.Format(pak->GetString("SOUNDSTRETCH_PERCENT_COMPLETE"),
                           (segments.GetSegment().GetStart() - range.GetStart()).GetSeconds() / rangeLength * 100.0,
                           0.0, 0.0, 0.0, 0.0);
            progress->SetProgressMessage(message);
            progress->StepCurrentValue();
        }
        if (atEnd)
        {
            complete = true;
            break;
        }
    }

    if (progress != nullptr)
        progress->Finish();
    // Close comes first in the test so that it also runs after a cancel, and the file is closed
    // before Discard or Commit.
    const bool written = writer.Close() && writer.FramesWritten() > 0;
    if (cancelled || !complete || !written)
    {
        output.Discard();
        return false;
    }
    return output.Commit() == 0;
}
