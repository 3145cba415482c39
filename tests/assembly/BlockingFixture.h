#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/BlxFixture.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLibraryBlocking.h"


/**
    A blocking file written from cue descriptions into a temporary folder and opened, with the
    blocking of each cue at hand. The folder goes when the fixture goes.
*/
class BlockingFixture
{
public:
    explicit BlockingFixture(const std::vector<BlxCue>& cues);
    explicit BlockingFixture(const BlxCue& cue) : BlockingFixture(std::vector<BlxCue>{cue}) {}
    ~BlockingFixture();
    BlockingFixture(const BlockingFixture&) = delete;
    BlockingFixture& operator=(const BlockingFixture&) = delete;

    /** Whether the file opened. */
    bool IsOpen() const { return m_Opened; }
    /** The blocking of the cue with that id (the first cue when none is given); null when absent. */
    SCueBlockingInfo* Cue(long id = -1);
    SLibraryBlocking& File() { return *m_File; }
    const std::filesystem::path& Folder() const { return m_Folder; }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Folder;
    std::filesystem::path m_Path;
    long m_FirstId = 0;
    bool m_Opened = false;
    std::unique_ptr<SLibraryBlocking> m_File;
    std::map<long, std::unique_ptr<SCueBlockingInfo>> m_Cues;
};
