/*
 * Sets the one default that depends on a preference and maps quality and marker-kind numbers to
 * rates, texts and masks.
 */
#include "project/export/SExportSettings.h"

#include "foundation/prefs/SAppPrefs.h"

SExportSettings::SExportSettings()
{
    // Replaces the field's initial value; a later change of the preference does not reach this
    // record.
    m_bEmbedProject = SAppPrefs::Get()->GetEmbedProjectDataInExportedFiles();
}

SExportSettings::~SExportSettings() = default;

long SExportSettings::SampleRateForQuality(long quality)
{
    switch (quality)
    {
    case eQuality22k: return 22050;
    case eQuality32k: return 32000;
    case eQuality44k: return 44100;
    case eQuality48k: return 48000;
    case eQuality96k: return 96000;
    default: return 48000;
    }
}

SString SExportSettings::QualityText(long quality)
{
    switch (quality)
    {
    case eQuality22k: return SString(u"22k");
    case eQuality32k: return SString(u"32k");
    case eQuality44k: return SString(u"44k");
    case eQuality48k: return SString(u"48k");
    case eQuality96k: return SString(u"96k");
    default: return SString();
    }
}

unsigned long SExportSettings::BeatMaskForMarkerKind(long markerKind)
{
    switch (markerKind)
    {
    // Each mask joins kind bits: 31 is 1 + 2 + 4 + 8 + 16, and each following kind drops the
    // highest bit left.
    case 0: return 31;
    case 1: return 15;
    case 2: return 7;
    case 3: return 3;
    default: return 1;
    }
}
