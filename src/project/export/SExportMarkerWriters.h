#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "project/export/SExportMarkers.h"

class SExportSettings;

/**
    Writes the beat markers of an exported sound file into it or beside it, at the marker rate
    of the settings' quality (one frame is one sample):

    - XMP: a Dynamic Media packet chunk in the audio file, for Adobe editors;
    - chunks: the RIFF "cue " and "LIST"/"labl" chunks, in WAV and AIFF files alike (this
      program reads them back); an AIFF file also gets its own "MARK" chunk, which AIFF
      readers understand;
    - FCPX: a Final Cut Pro X XML document (version 1.4) beside the file, extension "fcpxml";
    - Avid: a marker list beside the file, extension "txt", one tab-separated record per line.

    The writers never change the sound; one that cannot open or write its file returns false
    and leaves the audio file as it was. Files beside the sound replace older ones of the same
    name only once they are complete, and only files this program wrote (known by their
    content: an FCPX document of this form with the maker's keyword, a list whose every line
    is a record of this form). A file of that name that is the user's own stays as it is: the
    markers then go to the first free name "name(2).ext", "name(3).ext", ..., which the writer
    hands back, so that the export can tell the user.
*/
namespace SExportMarkerWriters
{
/** A set without markers leaves the file alone and counts as done. */
bool EmbedXMPMarkers(const SFileSpec& audioFile, const SExportMarkerSet& markers, const SExportSettings& settings);

/** A set without markers leaves the file alone and counts as done. */
bool EmbedChunkMarkers(const SFileSpec& audioFile, const SExportMarkerSet& markers, const SExportSettings& settings);

/** What an FCPX document names besides the markers. */
struct FCPXDocumentInfo
{
    /** The Final Cut Pro X library to import into; empty when none was found. */
    SString libraryLocation;
    /** The event's name; empty: the current local date and time, ":" turned into ".". */
    SString eventName;
};

/**
    Writes the FCPX document; it is written without markers too. The duration is the last
    marker's time rounded up to a whole sample. The asset's source is the file URL of the
    audio file's UTF-8 path, percent-encoded. `written`, when given, receives the document's file.
*/
bool ExportMarkersToFCPXXML(const SFileSpec& audioFile, const SExportMarkerSet& markers,
                            const SExportSettings& settings, const FCPXDocumentInfo& info,
                            SFileSpec* written = nullptr);

/** The document the FCPX writer writes, as UTF-8 text; empty when it could not be built. */
std::string MakeFCPXDocument(const SFileSpec& audioFile, const SExportMarkerSet& markers,
                             const SExportSettings& settings, const FCPXDocumentInfo& info);

/** The FCPX document's file for an audio file: its spec with the extension "fcpxml". */
SFileSpec FCPXFileFor(const SFileSpec& audioFile);

/**
    Writes the Avid list: "user", the time code (hours always shown, frames at the application's
    frame rate; one hour later unless the settings count markers from zero), "V1", "red", the
    name with tabs and line ends made spaces, "1". An empty set writes nothing and is done.
    `written`, when given, receives the list's file.
*/
bool ExportMarkersToAvid(const SFileSpec& audioFile, const SExportMarkerSet& markers, const SExportSettings& settings,
                         SFileSpec* written = nullptr);

/** A name as the Avid list writes it: tabs and line ends become spaces. */
SString AvidMarkerName(const SString& name);

/** The Avid list's file for an audio file: its spec with the extension "txt". */
SFileSpec AvidFileFor(const SFileSpec& audioFile);
} // namespace SExportMarkerWriters
