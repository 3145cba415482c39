/*
 * Translates the project's export settings into the option record the engine's writers take,
 * copying values as they are, with the quality and file type cast to int.
 */
#pragma once

#include "engine/export/CExportFormat.h"
#include "project/export/SExportSettings.h"

/** What the engine's export writers read of the settings: kind, format, step flag and box. */
inline CExportOptions MakeEngineExportOptions(const SExportSettings& settings)
{
    CExportOptions options;
    options.exportType = settings.m_lExportType;
    options.quality = static_cast<int>(settings.m_eQuality);
    options.bitDepthChoice = settings.m_lBitDepth;
    options.fileType = static_cast<int>(settings.m_eFileType);
    options.renderStep = settings.m_bRenderStep;
    options.progressBox = settings.m_pProgressBox;
    /* An explicit shown name wins over the target file's name; with neither, shownName keeps the
       value it was constructed with. */
    if (!settings.m_sShownFileName.IsEmpty())
        options.shownName = settings.m_sShownFileName.GetJuceString();
    else if (settings.m_TargetFile.IsValid())
        options.shownName = settings.m_TargetFile.GetFileName().GetJuceString();
    return options;
}
