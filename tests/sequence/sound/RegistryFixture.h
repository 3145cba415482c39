// Shared by the sound-file registry's tests: the library tests' environment (its own common
// folder, preferences and string database) with the application in mode 1, so the waveform
// loader runs; a recorder of the registry's messages; the message boxes shown, with or without
// a display; services that stand in for the areas above the registry; and audio files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log/SLog.h"
#include "foundation/system/SAppInfo.h"
#include "library/SyntheticCatalogue.h"
#include "sequence/SequenceFixture.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/sound/SSoundFileServices.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"
#include "ui/dialogs/SMessageDialog.h"

namespace registry
{
namespace fs = std::filesystem;

/**
    The texts of the message boxes the program shows: answered with OK through the box's
    answerer when a display lets boxes open, read from the log (where a box that cannot open
    puts its message) otherwise.
*/
class ShownBoxes : public SLogListener
{
public:
    ShownBoxes()
    {
        // What earlier tests left in the log is theirs.
        Clear();
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Texts.push_back(box.GetMessageText().toStdString());
            return 1;
        });
    }
    ~ShownBoxes() override { SMessageDialog::SetAnswerer(nullptr); }

    void OnLogMessage(const SLogMessage& message) override
    {
        static const std::string prefix = "Message not shown: ";
        const std::string text = Utf8(message.GetMessage());
        if (text.rfind(prefix, 0) == 0)
            m_Texts.push_back(text.substr(prefix.size()));
    }

    const std::vector<std::string>& Texts()
    {
        while (SLog::Get()->GetPendingCount() > 0)
            SLog::Get()->DoPeriodicAction();
        return m_Texts;
    }
    void Clear()
    {
        Texts();
        m_Texts.clear();
    }

private:
    std::vector<std::string> m_Texts;
};

/** The areas above the registry, played by the test: conversion, playback, locator, downloads. */
class TestServices : public SSoundFileServices
{
public:
    short ConvertToPlayableFile(const SFileSpec& source, SFileSpec& destination, const SRunModeInfo*,
                                SResult*) override
    {
        m_Converted.push_back(source.GetNativePath());
        m_DestinationsIn.push_back(destination.GetNativePath());
        return m_Convert ? m_Convert(source, destination) : kNoConverter;
    }
    void StopPlayback() override { ++m_Stops; }
    SFileSpec LocateFile(const SFileSpec& saved, const SFileSpec& projectFile, bool& relocated,
                         const SRunModeInfo* runMode, SResult* result) override
    {
        if (m_Locate)
            return m_Locate(saved, projectFile, relocated);
        return SSoundFileServices::LocateFile(saved, projectFile, relocated, runMode, result);
    }
    bool DownloadPreview(const SString& url, const SFileSpec& file, SProgressBoxBase*) override
    {
        m_Downloads.push_back(Utf8(url));
        m_DownloadedInto.push_back(file.GetNativePath());
        if (!m_bDownloadWorks)
            return false;
        std::ofstream(file.GetNativePath(), std::ios::binary) << m_DownloadContent;
        return true;
    }

    std::function<short(const SFileSpec&, SFileSpec&)> m_Convert;
    std::function<SFileSpec(const SFileSpec&, const SFileSpec&, bool&)> m_Locate;
    std::vector<std::string> m_Converted;
    std::vector<std::string> m_DestinationsIn;
    std::vector<std::string> m_Downloads;
    std::vector<std::string> m_DownloadedInto;
    std::string m_DownloadContent;
    bool m_bDownloadWorks = true;
    int m_Stops = 0;
};

/** Records every message the registry sends and answers message 29 for the sources it is told are used. */
class RegistryListener : public SMessageListener
{
public:
    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override
    {
        m_Seen.push_back({msg, id, p1, p2});
        if (msg == kMsgIsSoundFileUsed && p2 != nullptr)
            for (const SSoundFile* used : m_Used)
                if (used == p1)
                    *static_cast<long*>(p2) = 1;
        return true;
    }

    /** The first parameters of the messages of one number, in order. */
    std::vector<void*> Of(eBroadcastMessage msg) const
    {
        std::vector<void*> params;
        for (const SBroadcastMessage& m : m_Seen)
            if (m.m_Message == msg)
                params.push_back(m.m_pParam1);
        return params;
    }
    size_t Count(eBroadcastMessage msg) const { return Of(msg).size(); }

    std::vector<SBroadcastMessage> m_Seen;
    std::vector<const SSoundFile*> m_Used;
};

/** A registry test: its environment, the application in mode 1, the services and the recorders. */
class RegistryTest : public SequenceFixture
{
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        m_Environment = std::make_unique<fixture::LibraryEnvironment>();
        SAppInfo::Get()->SetAppMode(1);
        m_Services = std::make_shared<TestServices>();
        SetSoundFileServices(m_Services);
        m_Listener = std::make_unique<RegistryListener>();
        m_Boxes = std::make_unique<ShownBoxes>();
    }

    void TearDown() override
    {
        SSoundFileMgr::Destroy();
        m_Boxes.reset();
        m_Listener.reset();
        SetSoundFileServices(nullptr);
        m_Environment.reset();
        SequenceFixture::TearDown();
    }

    static SSoundFileMgr& Registry() { return *SSoundFileMgr::Get(); }

    fs::path Root() const { return m_Environment->Root(); }
    fs::path Common() const { return m_Environment->Common(); }

    /** A WAV file of a sine, `seconds` long, at the rate and channel count; its reference. */
    SFileSpec Wav(const std::string& relative, double seconds = 1.0, double rate = 22050, int channels = 1,
                  AudioFileKind kind = AudioFileKind::Wav) const
    {
        const fs::path path = Root() / relative;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(WriteAudioFile(path.string(), kind, rate, channels, static_cast<long>(seconds * rate),
                                   SineSignal(rate, 440.0)));
        return SFileSpec::FromNativePath(path.string());
    }

    /** Opens a user file for the flags; the source (null on failure) and the result. */
    SSoundFile* Open(const SFileSpec& file, std::uint32_t flags, short* result = nullptr) const
    {
        SSoundFile* source = nullptr;
        const short error = Registry().OpenFile(nullptr, file, &source, SSoundFileMgr::eLayerModeAll,
                                                SSoundFileFlags(flags), SStretchSettings(), nullptr, nullptr);
        if (result != nullptr)
            *result = error;
        return source;
    }

    /**
        Runs the timer's step and delivers the queued messages, as the application's timer does,
        until the condition holds; false when it does not within two minutes.
    */
    template <typename Condition>
    static bool PumpUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            SSoundFileMgr::Get()->OnPeriodicalAction();
            Flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    /** Waits, without running the timer's step, until the condition holds; false after two minutes. */
    template <typename Condition>
    static bool WaitUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::unique_ptr<fixture::LibraryEnvironment> m_Environment;
    std::shared_ptr<TestServices> m_Services;
    std::unique_ptr<RegistryListener> m_Listener;
    std::unique_ptr<ShownBoxes> m_Boxes;
};

/** Whether a text holds a part. */
inline bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace registry

namespace registry
{
/**
    A registry test on the library tests' synthetic catalogue, with real sound files: cue 101
    "Morning Light" (two layers, "Drums" and "Bass") and cue 102 "Night Drive", each 8 s of
    library audio in the common "Sound Files" folder, found by the library scan; the blocking
    file "alpha.BLX" holds cue 101 (two blocks of 4 s at 120 BPM) and no cue 102. Cue 103 "Slow
    Rain" has no file (not owned) and a preview address.
*/
class CueRegistryTest : public RegistryTest
{
protected:
    static constexpr double kCueSeconds = 8.0;

    void SetUp() override;

    /** The catalogue's record of a cue. */
    static SCueInfo Cue(long cueId);
    fs::path Sounds() const { return Common() / "Sound Files"; }
    fs::path Previews() const { return Common() / "Previews"; }

    /** Opens a catalogue cue for the flags; the source (null on failure) and the result. */
    SSoundFile* OpenCueById(long cueId, std::uint32_t flags, short* result = nullptr,
                            const SStretchSettings& settings = SStretchSettings(), SResult* status = nullptr) const;
};
} // namespace registry
