/*
 * Turns the numeric export choices into a complete sample format; a value outside the known ones
 * falls to a default instead of failing, so callers get no error to handle.
 */
#include "engine/export/CExportFormat.h"

int CExportFormat::sampleRateForQuality(int quality)
{
    switch (quality)
    {
    case 0: return 22050;
    case 1: return 32000;
    case 2: return 44100;
    case 3: return 48000;
    case 4: return 96000;
    default: return 48000;
    }
}

CExportFormat CExportFormat::fromChoices(int quality, long bitDepthChoice, int fileType)
{
    CExportFormat format;
    format.fileType = fileType == kAiff ? kAiff : kWav;
    format.bitDepth = bitDepthChoice == 1 ? 32 : 16;
    format.isFloat = bitDepthChoice == 1;
    format.sampleRate = sampleRateForQuality(quality);
    return format;
}
