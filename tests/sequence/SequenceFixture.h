// Shared by the sequence model's tests: a fresh broadcaster per test, a project to put tracks
// in, an audio kind of element that yields one clip, a listener that records what tracks and
// the project announce, and XML documents written to text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "sequence/tracks/SSeqTrackBase.h"
#include "support/BroadcastFixture.h"

/** Every test starts with a fresh broadcaster and ends with its queue delivered and destroyed. */
class SequenceFixture : public BroadcastFixture
{
protected:
    /** Delivers every queued message, as the periodic timer does. */
    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }
};

/**
    An audio-file kind of element for the tests: it plays its source file from 0 for its
    duration as one clip.
*/
class TestClip : public SElementBase
{
public:
    explicit TestClip(double duration = 0.0)
    {
        SetDuration(duration);
        SetLength(duration);
    }

    SElementPtr MakeCopy() const override
    {
        auto copy = std::make_shared<TestClip>();
        copy->Copy(*this);
        copy->Changed(0, true);
        return copy;
    }
    eElementType GetType() const override { return eElementFile; }
    long GetNumSoundClips() const override { return GetSourceFile() != nullptr ? 1 : 0; }
    STime GetSoundClipTimings(long, SSoundClip& clip) const override
    {
        clip.SetSourceFile(GetSourceFile());
        clip.SetSourceRange(0.0, GetDuration());
        clip.SetDestination(0.0);
        return GetDuration();
    }
};

/** A shared test clip of a duration. */
inline std::shared_ptr<TestClip> Clip(double duration = 0.0)
{
    return std::make_shared<TestClip>(duration);
}

/** A project document for the tests: its default track names count "Track 1 (Stereo)" on. */
class TestProject : public SProjectDataBase
{
public:
    SString NextDefaultTrackName() override
    {
        SString name;
        name.Format(SString(u"Track %d (Stereo)"), static_cast<long>(++m_Counter), 0L, 0L, 0L, 0L);
        return name;
    }

private:
    unsigned long m_Counter = 0;
};

/** One announcement of a track (message 5) or of the project (message 6). */
struct Announcement
{
    int message = 0;
    const SSeqTrackBase* track = nullptr;   ///< the announcing track; null for the project
    std::uint32_t flags = 0;
    SMessageId* id = nullptr;

    friend bool operator==(const Announcement&, const Announcement&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Announcement& a)
{
    return out << "{" << a.message << ", " << a.track << ", 0x" << std::hex << a.flags << std::dec << "}";
}

/** Records every message 5 and 6 with the track that announced it and the flags. */
class AnnouncementRecorder : public SMessageListener
{
public:
    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override
    {
        if (msg == kMsgTrackChanged || msg == kMsgDocumentChanged)
        {
            const auto* track = dynamic_cast<const SSeqTrackBase*>(static_cast<SChanges*>(p1));
            m_Seen.push_back({msg, track, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p2)), id});
        }
        return true;
    }

    /** The flags of the announcements of one track (null: of the project). */
    std::vector<std::uint32_t> FlagsOf(const SSeqTrackBase* track) const
    {
        std::vector<std::uint32_t> flags;
        for (const Announcement& a : m_Seen)
            if (a.track == track && (track != nullptr || a.message == kMsgDocumentChanged))
                flags.push_back(a.flags);
        return flags;
    }

    std::vector<Announcement> m_Seen;
};

/** An XML document in memory with a root element, for the tests that save and load. */
class XmlDocument
{
public:
    explicit XmlDocument(const char16_t* root = u"Project")
    {
        SXMLDatabase::InitializeXMLFramework();
        m_Db.CreateDocument(SString(root));
        m_Root = m_Db.FindOneOf(SString(u"/*"));
    }
    ~XmlDocument()
    {
        m_Db.Close();
        SXMLDatabase::TerminateXMLFramework();
    }
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    /** Parses text; false when it is no XML. */
    bool Parse(const std::string& text)
    {
        const SDataBlock block(text.data(), static_cast<unsigned long>(text.size()));
        if (!m_Db.ImportXMLString(block))
            return false;
        m_Root = m_Db.FindOneOf(SString(u"/*"));
        return true;
    }

    SXMLDatabase& Db() { return m_Db; }
    DOMNode* Root() const { return m_Root; }
    DOMNode* Find(const char16_t* xpath) const { return m_Db.FindOneOf(SString(xpath)); }
    unsigned long Count(const char16_t* xpath) const { return m_Db.GetCountOf(SString(xpath)); }

    /** The whole document as text. */
    std::string Text() const
    {
        SDataBlock block;
        if (!m_Db.ExportXMLString(block))
            return {};
        return std::string(static_cast<const char*>(block.GetPtr()), block.GetSize());
    }

private:
    SXMLDatabase m_Db;
    DOMNode* m_Root = nullptr;
};
