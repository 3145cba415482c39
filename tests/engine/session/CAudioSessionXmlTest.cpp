/*
 * Takes sessions through their XML form and checks what survives: saved text is loaded into a
 * second session, and hand-written text is loaded to pin down defaults, flags, file lookup and
 * refusals. Load wraps loadXml and gathers its three results, because success, error code and
 * missing files are separate answers: a load may succeed with files missing, or fail and still
 * leave content behind. Where sound matters, ReadSession renders the session and the samples are
 * compared as well. The last test also calls the value readers of CEngineXml directly.
 */
#include "engine/EngineFixture.h"
#include "engine/session/CEngineTypes.h"
#include "engine/session/CEngineXml.h"

namespace
{
juce::String Utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

// Loads text into a fresh session; the result, the error and the missing files.
struct Loaded
{
    bool ok = false;
    int error = 0;
    std::vector<juce::String> missing;
};

// The missing list is filled on a successful load too, so callers here check it apart from ok.
Loaded Load(CAudioSession& session, juce::String text)
{
    Loaded loaded;
    loaded.ok = session.loadXml(text, loaded.error, loaded.missing);
    return loaded;
}
} // namespace

TEST_F(EngineTest, ASavedSessionLoadsBackWithGroupsFirst)
{
    int error = 0;
    ASSERT_TRUE(m_Session.setSampleRate(48000, error));
    const std::string stereo = Write("s.wav", AudioFileKind::Wav, 48000, 2, 20000);
    const std::string mono = Write("m.aiff", AudioFileKind::Aiff, 44100, 1, 20000);
    m_Session.setName("Cue & Co <1>");
    CAudioTrack* first = m_Session.createTrack(nullptr);
    first->setName("Drums & Bass");
    first->setMute(true);
    // The numbers are track start, file start and length, in that order. They differ from each
    // other so that two values swapped in saving or loading would show up.
    CAudioRegion* region = AddRegion(*first, stereo, 100, 200, 5000);
    region->setFadeInLen(30);
    region->setFadeOutLen(40);
    region->setXFadeOut(true);
    // The group is created second on purpose: only then can the loaded order show that groups move
    // to the front.
    CAudioGroupTrack* group = m_Session.createGroupTrack(nullptr);
    group->setName("Layers");
    group->setSolo(true);
    AddRegion(*group->createTrack(nullptr), mono, 0, 0, 20000);
    AddRegion(*group->createTrack(nullptr), stereo, 1000, 0, 1000);
    AddRegion(*m_Session.createTrack(nullptr), mono, 7, 0, 9);
    m_Session.getTrack(2)->setName("Last");

    juce::String text;
    ASSERT_TRUE(m_Session.saveXml(text, error));
    EXPECT_FALSE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.containsChar('\n'));
    // The match stops before the closing bracket of the name, so it does not fix how that
    // character is written. The ampersand and the opening bracket must be escaped.
    EXPECT_TRUE(text.startsWith("<AudioSession><Name>Cue &amp; Co &lt;1")) << text;
    EXPECT_TRUE(text.contains("</Name><SampleRate>48000</SampleRate><AudioTrack><Name>Drums &amp; Bass</Name><Mute>1</Mute>"
                              "<Solo>0</Solo><AudioRegion><File>"))
        << text;

    CAudioSession loaded;
    const Loaded result = Load(loaded, text);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ("Cue & Co <1>", loaded.name());
    EXPECT_EQ(48000, loaded.sampleRate());
    ASSERT_EQ(3, loaded.numTracks());
    // The saved order was Drums & Bass, Layers, Last; the loaded one is Layers, Drums & Bass,
    // Last. Tracks outside groups keep their order among themselves. This assertion also guards
    // the cast to CAudioGroupTrack below.
    ASSERT_TRUE(loaded.getTrack(0)->isGroupTrack());
    EXPECT_EQ("Layers", loaded.getTrack(0)->name());
    EXPECT_TRUE(loaded.getTrack(0)->isSolo());
    EXPECT_EQ("Drums & Bass", loaded.getTrack(1)->name());
    EXPECT_TRUE(loaded.getTrack(1)->isMuted());
    EXPECT_FALSE(loaded.getTrack(1)->isSolo());
    EXPECT_EQ("Last", loaded.getTrack(2)->name());

    const auto& layers = static_cast<const CAudioGroupTrack&>(*loaded.getTrack(0));
    ASSERT_EQ(2, layers.numChildren());
    EXPECT_EQ(1u, layers.getChild(0)->numChannels());
    // 20000 * 48000 / 44100 is 21768.7, and the fraction is dropped.
    EXPECT_EQ(21768u, layers.getChild(0)->getRegion(0)->len()) << "20000 samples at 44.1 kHz, counted at 48 kHz";

    const CAudioRegion& back = *loaded.getTrack(1)->getRegion(0);
    EXPECT_EQ(Utf8(stereo), back.filepath());
    EXPECT_EQ(200u, back.fileStart());
    EXPECT_EQ(100u, back.trackStart());
    EXPECT_EQ(5000u, back.length());
    EXPECT_EQ(30u, back.fadeInLen());
    EXPECT_EQ(40u, back.fadeOutLen());
    EXPECT_FALSE(back.xFadeIn());
    EXPECT_TRUE(back.xFadeOut());
    // The loaded session plays what the saved one played.
    EXPECT_EQ(ReadSession(m_Session, 0, 6000, 512).samples[0], ReadSession(loaded, 0, 6000, 512).samples[2]);
}

TEST_F(EngineTest, SessionXmlReadsFlagsVolumePointsAndRelativeFiles)
{
    const std::string inFolder = Write("beat.wav", AudioFileKind::Wav, 48000, 2, 3000);
    const juce::String text = "<AudioSession><SampleRate>48000</SampleRate><AssetDirectory>" + Utf8(m_Tree.Path()) + "</AssetDirectory>"
        "<VolumePoint><Position>10</Position><Volume>0.5</Volume></VolumePoint>"
        "<AudioTrack><Name>a</Name><Mute>yes</Mute><Solo>TRUE</Solo>"
        "<VolumePoint><Position>0</Position><Volume>3.5</Volume></VolumePoint>"
        "<VolumePoint><Position>100</Position><Volume>1.5</Volume></VolumePoint>"
        "<AudioRegion><File>beat.wav</File><TrackStart>50</TrackStart></AudioRegion></AudioTrack>"
        "<AudioTrack><Mute>1</Mute><Solo>2</Solo></AudioTrack>"
        "<AudioTrack><Mute>no</Mute></AudioTrack></AudioSession>";
    const Loaded result = Load(m_Session, text);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(3, m_Session.numTracks());
    EXPECT_EQ(Utf8(m_Tree.Path()), m_Session.assetFolder());
    EXPECT_TRUE(m_Session.getTrack(0)->isMuted());
    EXPECT_TRUE(m_Session.getTrack(0)->isSolo());
    EXPECT_TRUE(m_Session.getTrack(1)->isMuted());
    EXPECT_FALSE(m_Session.getTrack(1)->isSolo()) << "only yes, true and 1 are true";
    EXPECT_FALSE(m_Session.getTrack(2)->isMuted());

    const auto& points = m_Session.getTrack(0)->volumeCurve().points();
    ASSERT_EQ(2u, points.size());
    // The point with 3.5 is neither dropped nor cut to 2.0: it stays at its position with gain
    // 1.0, so the curve still has two points.
    EXPECT_EQ(1.0f, points[0]->gain) << "a volume beyond 2.0 keeps unity";
    EXPECT_EQ(1.5f, points[1]->gain);
    EXPECT_EQ(100u, points[1]->position);
    ASSERT_EQ(1u, m_Session.masterVolumeCurve().numPoints());
    EXPECT_EQ(0.5f, m_Session.masterVolumeCurve().points()[0]->gain);

    // A bare file name opens the file of that name in the asset folder; without Length the
    // region takes the file's length.
    const CAudioRegion& region = *m_Session.getTrack(0)->getRegion(0);
    EXPECT_EQ(Utf8(inFolder), region.filepath());
    EXPECT_EQ(3000u, region.length());
    EXPECT_EQ(50u, region.trackStart());
    // Loaded tracks get the default crossfade of 10 ms: a fade at the first region's start.
    EXPECT_EQ(480u, region.fadeInLen());
}

TEST_F(EngineTest, MissingFilesAreListedAndTheirRegionsStaySilentInPlace)
{
    const std::string present = Write("here.wav", AudioFileKind::Wav, 48000, 1, 2000, Level(0.5f));
    // The two regions without a file state their Length, since no file can supply it. The third
    // omits it and takes 2000 from its file.
    const juce::String text = "<AudioSession><SampleRate>48000</SampleRate><AudioTrack>"
        "<AudioRegion><File>" + Utf8(m_Tree.Path("gone.wav")) + "</File><TrackStart>0</TrackStart><Length>1000</Length></AudioRegion>"
        "<AudioRegion><File>nowhere.wav</File><TrackStart>1000</TrackStart><Length>1000</Length></AudioRegion>"
        "<AudioRegion><File>" + Utf8(present) + "</File><TrackStart>2000</TrackStart></AudioRegion>"
        "</AudioTrack></AudioSession>";
    const Loaded result = Load(m_Session, text);
    // Missing files do not fail the load; they appear only in the list, in the order of their
    // regions.
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(2u, result.missing.size());
    EXPECT_EQ(Utf8(m_Tree.Path("gone.wav")), result.missing[0]);
    EXPECT_EQ("nowhere.wav", result.missing[1]) << "a bare name not in the asset folder stays as it was";
    ASSERT_EQ(1, m_Session.numTracks());
    CAudioTrack& track = *m_Session.getTrack(0);
    ASSERT_EQ(3, track.numRegions());
    EXPECT_FALSE(track.getRegion(0)->hasReader());
    // The third region starts at 2000 and is 2000 long. That it still starts there shows the
    // silent regions keep their place.
    EXPECT_EQ(4000u, m_Session.numSamples());
    const Block out = ReadSession(m_Session, 0, 4000, 512);
    EXPECT_EQ(0.0f, out.at(0, 500));
    EXPECT_EQ(0.0f, out.at(0, 1500));
    // Sample 3000 lies 1000 past the region's start, clear of the 480-sample default crossfade, so
    // the full level is expected.
    EXPECT_NEAR(0.5f, out.at(0, 3000), 1e-4);
}

TEST_F(EngineTest, BadSessionXmlIsRefusedWithItsReason)
{
    // The first two texts fail on form and root element, the next two on an absent and an
    // unaccepted rate. The last would be a valid session without its DOCTYPE, so the declaration
    // alone must cause the refusal.
    const struct
    {
        const char* text;
        int error;
    } cases[] = {
        {"not xml at all", CEngine::badXml},
        {"<AudioTrack><Name>x</Name></AudioTrack>", CEngine::badXml},
        {"<AudioSession><Name>x</Name></AudioSession>", CEngine::badSampleRate},
        {"<AudioSession><SampleRate>22050</SampleRate></AudioSession>", CEngine::badSampleRate},
        {"<!DOCTYPE a [<!ENTITY x \"y\">]><AudioSession><SampleRate>48000</SampleRate></AudioSession>", CEngine::badXml},
    };
    for (const auto& c : cases)
    {
        // A new session for each text keeps a rate set by an earlier one from hiding an error.
        CAudioSession session;
        const Loaded result = Load(session, c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(c.error, result.error) << c.text;
        EXPECT_EQ(0, session.numTracks());
    }

    // A volume point without a position is dropped and the load reports it.
    CAudioSession session;
    const Loaded result = Load(session, "<AudioSession><SampleRate>48000</SampleRate><VolumePoint><Volume>1</Volume></VolumePoint>"
                                        "<RenderInfo><Destination>/tmp/x.wav</Destination></RenderInfo></AudioSession>");
    // A false result does not mean an empty session: the faulty point is dropped, but reading goes
    // on and the render settings after it are kept, as XML text.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(0u, session.masterVolumeCurve().numPoints());
    ASSERT_EQ(1u, session.renderSettingsXml().size());
    EXPECT_TRUE(session.renderSettingsXml()[0].startsWith("<RenderInfo><Destination>"));
}

TEST_F(EngineTest, SamplePositionsInSessionXmlKeepOnlyTheirLow32Bits)
{
    const juce::String text = "<AudioSession><SampleRate>48000</SampleRate><AudioTrack><AudioRegion>"
                              "<TrackStart>4294967301</TrackStart><Length>70</Length></AudioRegion></AudioTrack></AudioSession>";
    // The region names no file at all, and the load still succeeds.
    ASSERT_TRUE(Load(m_Session, text).ok);
    // 4294967301 is 2^32 + 5, so the low 32 bits hold 5.
    EXPECT_EQ(5u, m_Session.getTrack(0)->getRegion(0)->trackStart());

    const std::unique_ptr<juce::XmlElement> element = CEngineXml::parse("<a><n> 12 </n><f>yes</f><g>True</g><h>0</h><e></e></a>");
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(12, CEngineXml::getChildValueInt("n", *element));
    // An absent element gives -1 as an int but 0 as an unsigned value and false as a flag. Only
    // the int reader lets a caller tell absent from zero.
    EXPECT_EQ(-1, CEngineXml::getChildValueInt("missing", *element));
    EXPECT_EQ(0u, CEngineXml::getChildValueUnsignedLong("missing", *element));
    // An element that is present but empty reads as 0 and is no error.
    EXPECT_EQ(0.0f, CEngineXml::getChildValueFloat("e", *element));
    EXPECT_TRUE(CEngineXml::getChildValueBool("f", *element));
    // Case does not matter for flags: True here and TRUE in the session text above both count as
    // set.
    EXPECT_TRUE(CEngineXml::getChildValueBool("g", *element));
    EXPECT_FALSE(CEngineXml::getChildValueBool("h", *element));
    EXPECT_FALSE(CEngineXml::getChildValueBool("missing", *element));
}
