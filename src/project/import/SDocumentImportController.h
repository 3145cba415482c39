#pragma once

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
        in that order and the first that knows it runs. With flag 0x10 the Avid importer runs as
        well, and its outcome is the result. 0, or a code of eResult.
    */
    short Import(const SFileSpec& file, const SBitFlags& flags, SProjectData& project,
                 SProjectData::eProjectSaveType& saveType);
};
