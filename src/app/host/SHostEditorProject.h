#pragma once

#include <vector>

#include "foundation/text/SString.h"

class SBitFlags;
class SCueInfo;
class SFileSpec;
class SMarkerInfo;
class SScratchProject;
struct SResult;
struct SRunModeInfo;

/**
    What a preview is told while a host editor's project replaces its private project: the
    Curator implements it, so that this area never needs to know the Curator. Main thread.
*/
class SHostEditorProjectTarget
{
public:
    virtual ~SHostEditorProjectTarget() = default;

    /** A project is about to replace the preview's: it stops and lets go of its element and cue. */
    virtual void HostProjectOpening() = 0;
    /**
        The project holds one cue with its source file, which plays again: the library's record
        of the file's cue, or null when the library does not know it.
    */
    virtual void HostProjectCue(const SCueInfo* cue) = 0;
    /** The project was opened (whatever it held); the preview project holds what it holds now. */
    virtual void HostProjectOpened() = 0;
};

/**
    The projects host editors hand to a one-cue preview (the Curator's private project): a
    project of one cue opens into the preview, one of several cues or a lone placeholder is
    answered with its code for the caller to open elsewhere, and the preview project's markers
    are listed for the host, each placeholder paired with its " end" marker. Main thread.
*/
class SHostEditorProject
{
public:
    /** Answers of Open in the result record. */
    static constexpr long kResultComplexProject = 15;
    static constexpr long kResultNoSourceFile = 16;

    /** Over the preview project and the preview told of each step (neither owned). */
    SHostEditorProject(SScratchProject& preview, SHostEditorProjectTarget& target);
    SHostEditorProject(const SHostEditorProject&) = delete;
    SHostEditorProject& operator=(const SHostEditorProject&) = delete;

    /**
        Opens a project into the preview project. True for one cue with its source file (and
        for a project without elements). False with result code 15 for more than one cue (the
        caller opens a timeline document instead), with code 16 for a lone element without a
        source file (after "ERR_CANT_OPEN_PROJECT"), and false when the file cannot be opened.
    */
    bool Open(const SFileSpec& file, const SBitFlags& flags, const SRunModeInfo* runMode, SResult* result);
    /** The markers of the preview project for a host, placeholders paired with their " end" markers. */
    void GetMarkerInfo(std::vector<SMarkerInfo>& out) const;
    /** The host project's name the preview project took with it; empty without one. */
    SString GetExternalProjectName() const;

private:
    SScratchProject& m_Preview;
    SHostEditorProjectTarget& m_Target;
};
