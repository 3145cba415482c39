#pragma once

#include <cstdint>

#include "foundation/files/SFileSpec.h"
#include "foundation/types/SBitFlags.h"
#include "project/document/SProjectData.h"

/**
    The single entry by which editor files (FCPX XML documents, Avid marker lists) become a
    project: it picks the importer that recognises the file and runs it. Without state; the
    importers it makes live for one call. Main thread only.
*/
class SDocumentImportController
{
public:
    /** Results of Import besides 0. */
    enum eResult : short
    {
        kErrNotRecognized = -8, ///< no importer knows the file
        kErrRefused = -9,       ///< the recognising importer refused the import
        kErrImportFailed = -10  ///< the recognising importer's import failed
    };

    /**
        Editor files above this size are refused before anything routes or reads them: no edit
        comes near it, and the readers hold a whole file (or its parsed document) at once.
    */
    static constexpr std::int64_t kMaxImportFileSize = SProjectData::kMaxProjectFileSize;

    /** The process-wide controller, made on first use. */
    static SDocumentImportController* Get();
    /** Destroys it (at shut-down). */
    static void Destroy();

    SDocumentImportController() = default;
    SDocumentImportController(const SDocumentImportController&) = delete;
    SDocumentImportController& operator=(const SDocumentImportController&) = delete;
    virtual ~SDocumentImportController() = default;

    /**
        Imports the file into the project. Unless flag 0x8 says the file is FCPX XML whatever its
        name, it must end in "fcpxml"; the 1.3, 1.4 and 1.5-1.8 importers then test the content
        in that order (the document parsed once for all three) and the first that knows it runs.
        With flag 0x10 the Avid importer runs as well, and its outcome is the result. A file
        larger than kMaxImportFileSize is not recognised. The importer runs with change records
        suspended, as a project open reads; the project announces one change afterwards.
        @param reason when given, receives what made an import fail, for the user (may be empty).
        @return 0, or a code of eResult.
    */
    short Import(const SFileSpec& file, const SBitFlags& flags, SProjectData& project,
                 SProjectData::eProjectSaveType& saveType, SString* reason = nullptr);
};
