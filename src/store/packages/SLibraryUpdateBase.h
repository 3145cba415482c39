#pragma once

class SLibraryMgr;

/**
    A change to the library that an update run could not make at once (the library manager it
    would change belongs to another thread) and leaves for later. The updater owns the waiting
    records and applies them to the library manager they were meant for; a record that reports
    itself done is dropped.
*/
class SLibraryUpdateBase
{
public:
    SLibraryUpdateBase() = default;
    virtual ~SLibraryUpdateBase() = default;
    SLibraryUpdateBase(const SLibraryUpdateBase&) = delete;
    SLibraryUpdateBase& operator=(const SLibraryUpdateBase&) = delete;

    /** Makes the change in `library`; true when it is done and the record can go. */
    virtual bool ApplyUpdate(SLibraryMgr* library) = 0;
};
