#pragma once

#include <memory>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/xml/SXMLDatabase.h"

class SCueBlockingInfo;

/**
    The blocking file of one music library ("BLX"): the blocking of every cue, under
    `Libraries` / `Library` / `Cue`. Hands out blocking objects on a cue's element by the
    cue's catalogue id, and creates, copies and saves blockings.
*/
class SLibraryBlocking : public SXMLDatabase
{
public:
    explicit SLibraryBlocking(const SFileSpec* file = nullptr);
    ~SLibraryBlocking() override;

    /** Opens the file; without a file, a failed open gives an empty document instead. */
    bool Open(const SFileSpec* file = nullptr) override;
    /** Saves the root element; saving elsewhere first rewrites layer file paths for the new place. */
    bool Save(const SFileSpec* file, bool onlyIfChanged, bool wholeDocument) override;

    /** One new blocking object per cue, in document order; returns their number. */
    long GetBlocking(std::vector<std::unique_ptr<SCueBlockingInfo>>& list) const;
    /** A new blocking object on the cue with that catalogue id; null when there is none. */
    std::unique_ptr<SCueBlockingInfo> GetBlocking(long cueId) const;
    /** Makes sure `Libraries` / `Library` exist; with a cue, appends a new empty one and returns it (id "0"). */
    std::unique_ptr<SCueBlockingInfo> CreateBlocking(bool withCue);
    /** Appends a deep copy of another blocking's cue and returns a blocking object on it. */
    std::unique_ptr<SCueBlockingInfo> AddBlocking(const SCueBlockingInfo& other);
};
