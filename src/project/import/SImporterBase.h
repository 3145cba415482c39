#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/types/SBitFlags.h"
#include "project/document/SProjectData.h"

/**
    An importer of one kind of editor file. The import controller makes one for each import,
    asks it whether it knows the file (by name, then by content), lets it refuse, and has it
    fill the project. An importer may keep what it read while recognising the content for the
    import that follows; nothing survives the importer.
*/
class SImporterBase
{
public:
    /** The open flags the importers read. */
    static constexpr std::uint32_t kFlagCuratorScratch = 0x2;
    static constexpr std::uint32_t kFlagFCPX = 0x8;
    static constexpr std::uint32_t kFlagAvid = 0x10;

    SImporterBase() = default;
    SImporterBase(const SImporterBase&) = delete;
    SImporterBase& operator=(const SImporterBase&) = delete;
    virtual ~SImporterBase() = default;

    /** The last chance to refuse or prepare the import; no importer shows a dialog. */
    virtual bool GetImportOptions(const SBitFlags& flags) = 0;
    /** Fills the project and sets the save type; false when the import failed. */
    virtual bool Import(SProjectData& project, const SBitFlags& flags, SProjectData::eProjectSaveType& saveType) = 0;
    /** Whether the file's name says it is this importer's kind. */
    virtual bool IsFileTypeRecognized(const SFileSpec& file) const = 0;
    /** Whether the file's content is this importer's kind. */
    virtual bool IsFormatRecognized(const SFileSpec& file) = 0;
};
