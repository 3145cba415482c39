#pragma once
// What every stage of the main road shares: a fresh library environment, message boxes
// answered and written down, the demo's three-layer cue, and a file's whole content.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controllers/SQVRProjectController.h"
#include "demo_library/SDemoLibrary.h"
#include "foundation/chunks/SChunkFile.h"
#include "foundation/types/SDataBlock.h"
#include "project/document/SEmbedProjectData.h"
#include "project/document/SProjectData.h"
#include "support/SharedDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/mixer/CMixer.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SMessageDialog.h"
#include "engine/MixerGate.h"

namespace road
{
/** The first demo cue with three layers. */
inline const SDemoCue* ThreeLayerCue()
{
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
        for (const SDemoCue& cue : library.cues)
            if (cue.layers.size() == 3)
                return &cue;
    return nullptr;
}

/** A file's whole content. */
inline std::string Contents(const SFileSpec& file)
{
    std::ifstream in(file.GetNativePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** The project a sound file carries in its project chunk, as text; empty when it carries none. */
inline std::string EmbeddedProject(const SFileSpec& sound)
{
    SChunkFile chunks;
    SDataBlock data;
    if (!chunks.Open(kFilePermRead, sound) || !chunks.ReadChunk(SString(SEmbedProjectData::kChunkId), data))
        return {};
    return std::string(static_cast<const char*>(data.GetPtr()), data.GetSize());
}

/** The document saved to the file, as the file's text; empty when the save failed. */
inline std::string SavedProject(SProjectData& document, const SFileSpec& file)
{
    return document.Save(file, false, nullptr, nullptr) == 0 ? Contents(file) : std::string();
}

/** What the tracks ask of a project, for tracks that stand without a project document. */
class RoadProject : public SProjectDataBase
{
public:
    SString NextDefaultTrackName() override { return SString(u"Track"); }
    STime GetProjectEnd() const override { return 600.0; }
};

/** A fresh library environment per test; every message box is answered and written down. */
class RoadTest : public BroadcastFixture
{
protected:
    void SetUp() override
    {
        BroadcastFixture::SetUp();
        m_Environment = std::make_unique<fixture::LibraryEnvironment>();
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
        // The deferred work of a timeline document's close is kept here, not left to a
        // message loop that may not run again.
        SQVRProjectController::SetDeferredCall(
            [this](int, std::function<void()> call) { m_Deferred.push_back(std::move(call)); });
    }
    void TearDown() override
    {
        SQVRProjectController::SetDeferredCall(nullptr);
        m_Deferred.clear();
        SSoundFileMgr::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
        m_Environment.reset();
        BroadcastFixture::TearDown();
    }

    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    /** The demo library written into the common folder, catalogued and its cues' files found. */
    ::testing::AssertionResult MakeDemoLibrary(eDemoSet set = eDemoSet::kSmall)
    {
        // The small demo is written once for the program's suites and copied; the full one, which
        // one road uses, is written where it is used.
        if (set == eDemoSet::kSmall)
            return MakeDemoLibrary("small", GetDemoLibraries(set), GetDemoHitFiles(set));
        return MakeDemoLibrary("", GetDemoLibraries(set), GetDemoHitFiles(set));
    }

    /**
        The same with libraries and hit files of the test's own (a variant of a demo set), written
        once for the program's suites under `sharedName` and copied, or written here when the name
        is empty.
    */
    ::testing::AssertionResult MakeDemoLibrary(const std::string& sharedName,
                                               const std::vector<SDemoLibraryInfo>& libraries,
                                               const std::vector<SDemoHitFile>& hits = {})
    {
        SString error;
        const SFileSpec common = SFileSpec::FromNativePath(m_Environment->Common().string(), true);
        const bool made = sharedName.empty() ? SDemoLibrary::Make(common, libraries, hits, error)
                                             : test_support::MakeSharedDemoLibrary(common, sharedName, libraries, hits, error);
        if (!made)
            return ::testing::AssertionFailure() << "the demo library was not written: " << Utf8(error);
        if (!SLibraryMgr::Get()->Initialize())
            return ::testing::AssertionFailure() << "the library manager did not start";
        const std::atomic<bool> run{true};
        if (!SLibraryMgr::Get()->UpdatePathsForAllCues(run))
            return ::testing::AssertionFailure() << "the cues' files were not found";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<fixture::LibraryEnvironment> m_Environment;
    std::vector<std::string> m_Shown;
    std::vector<std::function<void()>> m_Deferred;
};
/**
    A stereo Virtual device that captures `frames` and calls back only while the mixer in `live`
    plays and its output holds a whole buffer (or the end of the mix), so no frame is lost to a
    machine slower than the device's clock.
*/
inline CVirtualDeviceConfig GatedPlaybackDevice(const char* name, std::atomic<CMixer*>& live, int buffer, long frames)
{
    CVirtualDeviceConfig device;
    device.name = name;
    device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
    device.realTime = false;
    device.defaultBufferSize = buffer;
    device.captureFrames = static_cast<int>(frames);
    device.gate = [&live, buffer] {
        return MixerHoldsBuffer(live.load(), static_cast<unsigned>(buffer));
    };
    return device;
}

/** A rendered stereo WAV file whole; empty when it cannot be read. */
inline juce::AudioBuffer<float> ReadRenderedWav(const SFileSpec& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(file.GetJuceFile()), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> samples(2, static_cast<int>(reader->lengthInSamples));
    reader->read(&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

/** How many samples of two stereo buffers of one length differ. */
inline long DifferingSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    long differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differing += a.getSample(c, i) != b.getSample(c, i) ? 1 : 0;
    return differing;
}

} // namespace road
