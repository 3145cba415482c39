#pragma once
// What the bin's tests share: the main window started on the small demo with its first
// document, tone files written and imported into the bin, a demo cue opened for the bin, and
// a recording opener in place of the desktop's, so no file manager is started.

#include "mainwindow/MasterWindowFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "support/AudioFixture.h"
#include "mainwindow/bin/SBinComponent.h"
#include "platform/process/UrlOpener.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileFlags.h"
#include "sequence/sound/SSoundFileMgr.h"

class BinWindowTest : public MasterWindowTest
{
protected:
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        auto opener = std::make_unique<platform::MemoryUrlOpener>();
        m_pOpener = opener.get();
        platform::SetUrlOpener(std::move(opener));
    }
    void TearDown() override
    {
        MasterWindowTest::TearDown();
        platform::SetUrlOpener(nullptr);
        m_pOpener = nullptr;
    }

    /** The folder the tone files are written into. */
    juce::File ToneFolder() const
    {
        const juce::File folder = juce::File(m_Environment->Common().string()).getChildFile("Imported Tones");
        folder.createDirectory();
        return folder;
    }

    /** Writes "tone <i>.wav" (i + 1 seconds of a sine at 44.1 kHz, stereo) and imports it into the bin. */
    SSoundFile* ImportTone(int i)
    {
        const juce::File file = ToneFolder().getChildFile("tone " + juce::String(i) + ".wav");
        EXPECT_TRUE(WriteAudioFile(file.getFullPathName().toStdString(), AudioFileKind::Wav, 44100.0, 2,
                                   44100L * (i + 1), SineSignal(44100.0, 220.0 * (i + 1), 0.4f)));
        const SFileSpec spec = SFileSpec::FromNativePath(file.getFullPathName().toStdString(), false);
        SSoundFileMgr::Get()->ImportSpec(spec, false);
        Flush();
        SSoundFile* opened = SSoundFileMgr::Get()->GetSoundFile(spec);
        EXPECT_NE(opened, nullptr) << file.getFullPathName();
        return opened;
    }

    /** The demo cue of the id opened for the bin (usage 1), as an import of a library cue opens it. */
    SSoundFile* OpenCueForBin(long id)
    {
        SCueInfo cue;
        EXPECT_TRUE(ReadyCue(id, cue));
        SSoundFile* file = nullptr;
        EXPECT_EQ(SSoundFileMgr::Get()->OpenCue(id, &file, SSoundFileMgr::eLayerModeAll,
                                                SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(),
                                                nullptr, nullptr),
                  0);
        Flush();
        return file;
    }

    /** Runs the loop until the file's overview is loaded. */
    static bool WaitForWave(SSoundFile& file)
    {
        file.GetWaveDataOrQueueFile();
        return PumpUntil([&file] { return file.GetWaveDataOrQueueFile().GetStatus() == SWaveDataSummary::eStatusDone; });
    }

    /** The row of the file in the bin's table, −1 when it is not listed. */
    static int RowOf(SBinTableComponent& table, const SSoundFile* file)
    {
        const auto& files = table.GetFiles();
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].get() == file)
                return static_cast<int>(i);
        return -1;
    }

    platform::MemoryUrlOpener* m_pOpener = nullptr;
};

/** A real drag of the left button through the window's peer, from one point to another. */
class BinDragger
{
public:
    explicit BinDragger(SMasterWindow& window) : m_Window(window) {}

    void Press(juce::Point<int> at) { Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1000); }
    void Move(juce::Point<int> at) { Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 30); }
    void Release(juce::Point<int> at) { Send(at, juce::ModifierKeys(), 30); }

private:
    void Send(juce::Point<int> at, juce::ModifierKeys mods, juce::int64 after)
    {
        m_Time += after;
        juce::ModifierKeys::currentModifiers = mods;
        m_Window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    SMasterWindow& m_Window;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};
