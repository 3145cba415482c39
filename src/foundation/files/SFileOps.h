#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

namespace juce
{
class Component;
}

/** The list of references that file operations act on. */
class SFileOpsBase
{
public:
    SFileOpsBase() = default;
    explicit SFileOpsBase(std::vector<SFileSpec> list) : m_list(std::move(list)) {}
    virtual ~SFileOpsBase() = default;

    /** The reference when it is a file; a folder's direct non-hidden files otherwise. Returns 0. */
    virtual int Set(const SFileSpec& item);
    /** A copy of the list. Returns 0. */
    virtual int Set(const std::vector<SFileSpec>& list);
    /** Copies every item into the destination (see CopyNoUI). */
    virtual int Copy(const SFileSpec& destination, const SString& name, juce::Component* window = nullptr) = 0;
    /** Copies every item into the destination folder keeping its name, replacing files of that name. */
    virtual int CopyNoUI(const SFileSpec& destination) = 0;
    /** Copies the first item into the destination's folder under the destination's file name. */
    virtual int CopyRenameNoUI(const SFileSpec& destination) = 0;
    /** Copies the first item into its own folder under the given name. */
    virtual int DuplicateInPlace(const SString& name) = 0;
    /** Moves every item to the destination folder, or to the destination's folder and name. */
    virtual int Move(const SFileSpec& destination, const SString& name, juce::Component* window = nullptr) = 0;
    /** Deletes the listed files for good (folders are skipped), retrying busy files. */
    virtual int Delete(juce::Component* window = nullptr) = 0;
    /** Deletes the listed files and empty folders, last item first. */
    virtual int DeleteIncludeDirectories(juce::Component* window = nullptr) = 0;

    /**
        Moves the items when the destination's folder lies on the volume of the first item;
        otherwise copies them and then deletes the sources. A failed copy deletes nothing; a
        failed delete is reported, unless the sources lie on read-only media.
    */
    int SmartMove(const SFileSpec& destination, const SString& name, juce::Component* window = nullptr);

    /** The listed references. */
    const std::vector<SFileSpec>& GetList() const { return m_list; }

protected:
    std::vector<SFileSpec> m_list;
};

/**
    Copy, duplicate, move and delete on the file system. Results are 0, -1 for a missing
    destination folder or an empty name, -47 for a busy file, or the error of the file system.
    A busy file is one another holder keeps open with an exclusive lock; deleting one is tried
    again 10 times, 30 ms apart, before it is unlinked anyway. Copies are written under a
    temporary name and renamed into place, so a failed copy leaves nothing behind.
*/
class SFileOps : public SFileOpsBase
{
public:
    SFileOps() = default;
    explicit SFileOps(const SFileSpec& item);
    explicit SFileOps(const std::vector<SFileSpec>& list) : SFileOpsBase(list) {}

    int Copy(const SFileSpec& destination, const SString& name, juce::Component* window = nullptr) override;
    int CopyNoUI(const SFileSpec& destination) override;
    int CopyRenameNoUI(const SFileSpec& destination) override;
    int DuplicateInPlace(const SString& name) override;
    int Move(const SFileSpec& destination, const SString& name, juce::Component* window = nullptr) override;
    int Delete(juce::Component* window = nullptr) override;
    int DeleteIncludeDirectories(juce::Component* window = nullptr) override;

    /**
        Told, while a file is copied, how many of its bytes are copied so far and its size;
        answering false stops the copy, which then reports -128 and leaves nothing behind.
    */
    using CopyProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
    /** The hook the copies of this object report to; an empty one reports to nobody. */
    void SetCopyProgress(CopyProgress progress) { m_copyProgress = std::move(progress); }

    /** Attempts after a first busy answer, and the pause before each (microseconds). */
    static constexpr int kBusyRetries = 10;
    static constexpr int kBusyRetryPauseMicros = 30000;

private:
    // Deletes one object, retrying while it is busy; the last result.
    static int DeleteWithPersistence(const SFileSpec& item);
    const CopyProgress* Hook() const { return m_copyProgress ? &m_copyProgress : nullptr; }

    CopyProgress m_copyProgress;
};
