#pragma once

#include <map>
#include <memory>
#include <vector>

#include "foundation/xml/SXMLBase.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/import/SImporterBase.h"

class SExternalSourceInfo;
class SSeqTrack;
class SSeqTrackEdit;

/**
    The importer of Final Cut Pro X XML documents, version 1.3; MImporterFCPXXML14 and
    MImporterFCPXXML16 read versions 1.4 and 1.5 to 1.8, which hold the project one level
    deeper (library, event). Importing rebuilds the project from the document: the editor's
    markers and chapter markers become markers, and each music placeholder clip (a clip of the
    generator "Tunewright Music Placeholder") a Music In / Music Out marker pair and, unless
    the import is for Curator, an empty placeholder on one new audio track per storyline lane.

    The document is parsed with recovery, so a damaged file still gives what it holds; no
    entity is fetched, no DTD loaded and the network never touched. The paths are XPath 1.0.
    The placeholder's effect id comes from the document and is compared with the clips' `ref`
    attributes in code, never written into a query.
*/
class MImporterFCPXXML : public SImporterBase
{
public:
    /** The generator whose clips stand for music. */
    static const SString kPlaceholderEffectName;
    /** The source application written into the project's origin record. */
    static const SString kSourceApplication;

    MImporterFCPXXML();
    ~MImporterFCPXXML() override;

    /** Closes any open host link and allows the import. */
    bool GetImportOptions(const SBitFlags& flags) override;
    /** Rebuilds the project from the loaded document; save type 4. */
    bool Import(SProjectData& project, const SBitFlags& flags, SProjectData::eProjectSaveType& saveType) override;
    /** The long extension is exactly "fcpxml". */
    bool IsFileTypeRecognized(const SFileSpec& file) const override;
    /** Loads the document and checks its version (exactly one of this class's) and its sequence. */
    bool IsFormatRecognized(const SFileSpec& file) override;
    /**
        The same test on a document already parsed from the file (LoadDocument), so that the
        version classes tried one after another share one parse; a null document is no FCPX XML.
        When recognised, the importer keeps the document for Import.
    */
    bool IsFormatRecognized(const SFileSpec& file, const std::shared_ptr<SXMLDatabase>& document);

    /**
        The file parsed with recovery, as every version class reads it; null when it is missing,
        larger than an editor file can be, or holds no XML, or is refused as XML (then
        `refusal`, when given, says why: it declares entities, or an element has too many attributes).
    */
    static std::shared_ptr<SXMLDatabase> LoadDocument(const SFileSpec& file, SXMLDatabase::eRefusal* refusal = nullptr);

    /** Project name, source file and "Final Cut Pro X" into the origin record. */
    virtual void SaveProjectInfo(SExternalSourceInfo* info);
    /** The markers, then the chapter markers (subtype 1), at their storyline times. */
    virtual void AddMarkers(SSeqTrackEdit* markerTrack);
    /** The Music In / Out pairs and, when asked for, the placeholder elements on their lanes' tracks. */
    virtual void AddAudioPlaceholders(SSeqTrack* masterTrack, SSeqTrackEdit* markerTrack);

    /** "n/d" or "n/ds" as n ÷ d (n for a missing or zero d); "10s" is 10; empty text 0. */
    static STime TimeFromFraction(const SString& text);
    /** The time of the element's attribute; 0 when the element or the attribute is missing. */
    static STime DoubleFromNode(const DOMNode* element, const SString& attributeName);
    /**
        A time local to the element as a time of the storyline that holds it: for each ancestor
        up to the nearest `spine`, minus its `start` plus its `offset`.
    */
    static STime OffsetThroughParents(STime t, const DOMNode* element);
    /** The element's `lane` as an integer; false when it has none. */
    static bool LaneNumber(const DOMNode* element, int& lane);
    /** One new audio track per distinct lane, the highest lane first, named "Track N" counting down. */
    static void CreateTracksForPlaceholders(SSeqTrack* masterTrack, const std::vector<DOMNode*>& clips,
                                            std::map<int, SSeqTrackEdit*>& laneMap);

protected:
    /** The paths of one version class. */
    struct Queries
    {
        SString root;
        SString sequenceTest;
        SString project;
        SString markers;
        SString chapterMarkers;
        SString placeholderEffect;
        /** Every video clip below the spine; the placeholders among them are picked by `ref`. */
        SString videoClips;
    };

    /** The paths of this version class. */
    virtual const Queries& GetQueries() const;
    /** The paths of documents that hold the project inside library and event (1.4 and later). */
    static const Queries& LibraryQueries();
    /** Whether the root's `version` is one of this class's. */
    virtual bool IsAcceptedVersion(const SString& version) const;

    /** The nodes the path selects in document order; false when it cannot be evaluated. */
    bool Select(const SString& xpath, std::vector<DOMNode*>& nodes) const;

private:
    void Release();

    SFileSpec m_File;
    std::shared_ptr<SXMLDatabase> m_pDocument;
    SString m_ProjectName;
    bool m_bCreatePlaceholders = true;
};

/** Version 1.4: the project inside library and event. */
class MImporterFCPXXML14 : public MImporterFCPXXML
{
protected:
    const Queries& GetQueries() const override;
    bool IsAcceptedVersion(const SString& version) const override;
};

/** Versions 1.5, 1.6, 1.7 and 1.8, with the paths of 1.4. */
class MImporterFCPXXML16 : public MImporterFCPXXML
{
protected:
    const Queries& GetQueries() const override;
    bool IsAcceptedVersion(const SString& version) const override;
};
