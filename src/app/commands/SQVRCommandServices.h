#pragma once

#include <memory>

#include "foundation/time/STime.h"

class SElementBase;
class SExportSettings;
class SSeqTrack;
struct SCuratorShowStruct;

/**
    What a timeline document's commands ask of the application around them, handed to the
    command controller by its owner: the application's element clipboard and export request,
    and the main window with its Curator search. The commands reach nothing of the application
    but this; without it (a document outside the application) they copy, paste, export and
    show nothing. Main thread only.
*/
class SQVRCommandServices
{
public:
    virtual ~SQVRCommandServices() = default;

    // ----- the clipboard and the export request of the application -----

    /** Empties the clipboard and gives it the track's kind and sound file. */
    virtual void PrepareElementClipboard(SSeqTrack* source) = 0;
    /** Adds a copy of an element to the clipboard at the offset from the first one's start. */
    virtual void AddClipboardElement(std::shared_ptr<SElementBase>& element, const STime& offset) = 0;
    /** The clipboard's track, or null. */
    virtual SSeqTrack* GetClipboardTrack() const = 0;
    /** The application's record of the next export, or null. */
    virtual SExportSettings* GetExportSettings() = 0;

    // ----- the main window and its Curator search -----

    /** Whether the main window's store (search) side has the focus. */
    virtual bool IsStoreFocused() const = 0;
    /** Brings the search panel forward and hands the request to the Curator. */
    virtual void ShowInCurator(const SCuratorShowStruct& request) = 0;
};
