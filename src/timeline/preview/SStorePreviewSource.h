#pragma once
// What the store preview asks of the Curator controller whose cue it shows: the project
// controller of its private one-cue project, and a cue of the catalogue by id. The Curator
// controller of the main window's search panel installs itself; the preview's classes look it
// up the first time they need it.

class SCueInfo;
class SProjectController;

class SStorePreviewSource
{
public:
    SStorePreviewSource() = default;
    SStorePreviewSource(const SStorePreviewSource&) = delete;
    SStorePreviewSource& operator=(const SStorePreviewSource&) = delete;
    virtual ~SStorePreviewSource();

    /** The controller of the private preview project; null while there is none. */
    virtual SProjectController* GetProjectController() = 0;
    /** The catalogue's cue of an id above 0; the library manager's record by default. */
    virtual bool FindCue(long cueId, SCueInfo& cue);

    /** The installed source, or null. */
    static SStorePreviewSource* Get() noexcept { return s_pInstalled; }
    /** Not owned; null removes it. A source that goes removes itself. */
    static void Install(SStorePreviewSource* source) noexcept { s_pInstalled = source; }

private:
    static SStorePreviewSource* s_pInstalled;
};
