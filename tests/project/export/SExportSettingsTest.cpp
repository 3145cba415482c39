/*
 * Checks the record that carries the choices for one export: its defaults, its lookup functions
 * and its way to the engine. A new record takes its embedding choice from the preferences when it
 * is constructed; callers then change fields, and MakeEngineExportOptions translates the format
 * fields into the engine's own options.
 */
#include "project/export/SExportSettings.h"

#include "foundation/types/SResult.h"
#include "project/ProjectFixture.h"
#include "project/export/SExportEngineOptions.h"

namespace
{
using SExportSettingsTest = ProjectFixture;

TEST_F(SExportSettingsTest, ANewRecordHoldsTheDefaults)
{
    // Needs the embedding preference to be unset at this point, since the constructor reads it.
    const SExportSettings settings;
    EXPECT_EQ(settings.m_eOperation, eExportInteractive);
    EXPECT_EQ(settings.m_lExportType, 1);
    EXPECT_EQ(settings.m_eQuality, SExportSettings::eQuality48k);
    EXPECT_EQ(SExportSettings::SampleRateForQuality(settings.m_eQuality), 48000);
    EXPECT_EQ(settings.m_lBitDepth, 0);
    EXPECT_EQ(settings.m_lMarkerKind, 3);
    EXPECT_EQ(settings.m_lMarkerTarget, 0);
    EXPECT_EQ(settings.m_eFileType, SExportSettings::eFileAIFF);
    EXPECT_TRUE(settings.m_bEmbedProject); // the preference is true when missing
    EXPECT_FALSE(settings.m_bExportMarkers);
    EXPECT_FALSE(settings.m_bNoDialog);
    EXPECT_FALSE(settings.m_bRenderStep);
    EXPECT_TRUE(settings.m_bMarkersFromZero);
    EXPECT_EQ(settings.m_tEmbedOffset.GetSeconds(), 0.0);
    EXPECT_FALSE(settings.m_TargetFile.IsValid());
    EXPECT_EQ(settings.m_pRunModeInfo, nullptr);
    EXPECT_EQ(settings.m_pResult, nullptr);
    EXPECT_EQ(settings.m_pProgressBox, nullptr);
}

TEST_F(SExportSettingsTest, TheEmbedPreferenceCountsForRecordsMadeAfterIt)
{
    // Has to be constructed before the preference changes: it shows that a record keeps the value
    // it read and does not look it up again.
    const SExportSettings before;
    ASSERT_TRUE(SAppPrefs::Get()->SetEmbedProjectDataInExportedFiles(false));
    const SExportSettings after;
    EXPECT_TRUE(before.m_bEmbedProject);
    EXPECT_FALSE(after.m_bEmbedProject);
}

TEST_F(SExportSettingsTest, QualityTextsRatesAndMarkerMasks)
{
    struct Case { long quality; long rate; const char* text; };
    // The quality is an index from 0 to 4. Values outside that range, here 5 and -1, fall back to
    // 48000 instead of failing.
    const Case cases[] = {{0, 22050, "22k"}, {1, 32000, "32k"}, {2, 44100, "44k"}, {3, 48000, "48k"},
                          {4, 96000, "96k"}, {5, 48000, ""}, {-1, 48000, ""}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(SExportSettings::SampleRateForQuality(c.quality), c.rate) << c.quality;
        EXPECT_EQ(Str(SExportSettings::QualityText(c.quality)), c.text) << c.quality;
    }
    // Each kind up to 4 drops the highest remaining bit, from 31 (five bits) down to 1; higher
    // kinds stay at 1, so the lowest bit is always set.
    const unsigned long masks[] = {31, 15, 7, 3, 1, 1, 1};
    for (long kind = 0; kind < 7; ++kind)
        EXPECT_EQ(SExportSettings::BeatMaskForMarkerKind(kind), masks[kind]) << kind;
}

TEST_F(SExportSettingsTest, ACopyTakesEveryFieldAndTheEngineReadsTheFormatFields)
{
    SResult result;
    SExportSettings settings;
    // The values differ from the defaults, so a field that was not copied would show up as its
    // default.
    settings.m_eOperation = eExportToTarget;
    settings.m_lExportType = 3;
    settings.m_eQuality = SExportSettings::eQuality44k;
    settings.m_lBitDepth = 1;
    settings.m_eFileType = SExportSettings::eFileWAV;
    settings.m_bRenderStep = true;
    settings.m_tEmbedOffset = 10.0;
    settings.m_TargetFile = m_Tree.Spec("a.wav");
    settings.m_pResult = &result;
    settings.m_sLastExportFolder = SString(u"/tmp");
    const SExportSettings copy(settings);
    EXPECT_EQ(copy.m_eOperation, eExportToTarget);
    EXPECT_EQ(copy.m_lExportType, 3);
    EXPECT_EQ(copy.m_TargetFile, settings.m_TargetFile);
    // The copy points to the same result object and does not own it, so that object must outlive
    // both records.
    EXPECT_EQ(copy.m_pResult, &result);
    EXPECT_EQ(copy.m_tEmbedOffset.GetSeconds(), 10.0);
    EXPECT_EQ(Str(copy.m_sLastExportFolder), "/tmp");

    // Made from the copy, so the values have to survive both steps. Quality 2 is the 44100 Hz
    // entry.
    const CExportOptions options = MakeEngineExportOptions(copy);
    EXPECT_EQ(options.exportType, 3);
    EXPECT_EQ(options.quality, 2);
    EXPECT_EQ(options.bitDepthChoice, 1);
    EXPECT_EQ(options.fileType, CExportFormat::kWav);
    EXPECT_TRUE(options.renderStep);
}
} // namespace
