#pragma once

#include <cstdint>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SDataBlock;

/** How a raw file is opened. */
enum eFilePermission
{
    kFilePermNone = 0,      ///< the file cannot be opened
    kFilePermRead = 1,      ///< read only
    kFilePermWrite = 2,     ///< write only
    kFilePermReadWrite = 3, ///< read and write
};

/**
    The platform-neutral half of a raw file: the reference, the permission and the text mode, and
    block, text and whole-file reading built on a few primitives.

    In text mode text is read and written as Mac Roman bytes, one per character; in binary mode
    as little-endian UTF-16 units without a byte-order mark. Blocks are read in binary mode only.
*/
class SRawFileBase
{
public:
    SRawFileBase() = default;
    SRawFileBase(const SFileSpec& file, eFilePermission permission) : m_file(file), m_permission(permission) {}
    SRawFileBase(const SRawFileBase&) = delete;
    SRawFileBase& operator=(const SRawFileBase&) = delete;
    virtual ~SRawFileBase() = default;

    /** Closes the file; true when it was open and closed cleanly. */
    virtual bool Close() = 0;
    /** The file's size in bytes; 0 when not open. */
    virtual int64_t GetFileSize() const = 0;
    /** The position in bytes; 0 when not open. */
    virtual int64_t GetPos() const = 0;
    /** Moves to an absolute position; true on success. */
    virtual bool SetPos(int64_t position) = 0;
    /** SetPos(0). */
    virtual bool Rewind() = 0;
    /** True while the file is open. */
    virtual bool HasFileRef() const = 0;
    /** Opens the file with the stored permission, creating it for writing when missing. */
    virtual void OpenFile() = 0;
    /** Reads up to count bytes into a block made count bytes long; the number read, 0 on error. */
    virtual long ReadBlocks(SDataBlock& block, long count, bool unused) = 0;
    /** Writes the block's valid bytes; the number written, 0 on error. */
    virtual long WriteBlocks(const SDataBlock& block) = 0;
    /** Writes the text and "\n"; UTF-16 units (binary) or bytes (text mode) written, 0 on error. */
    virtual long WriteString(const SString& text) = 0;

    /**
        Opens in binary or text mode, taking the given reference when it is valid. False at once,
        changing nothing, when the permission is none.
    */
    bool Open(bool binary, const SFileSpec& file = SFileSpec());
    /** Stores the permission, then Open(binary, file). */
    bool Open(eFilePermission permission, bool binary, const SFileSpec& file = SFileSpec());
    /** Reads count bytes of a file open in binary mode for reading; the block's valid size is the number read. */
    long Read(SDataBlock& block, long count, bool unused = false);
    /**
        Reads one block of up to 8192 bytes of text, or only its first line (wholeBlock false),
        trimmed of blanks, tabs and line ends; returns the text's length.
    */
    long Read(SString& text, bool wholeBlock);
    /** Reads the text from the position to the end, trimmed at both ends; returns its length. */
    long ReadWholeFile(SString& text);
    /** Writes the block's valid bytes when the file is open for writing; the number written. */
    long Write(const SDataBlock& block);

    const SFileSpec& GetFileSpec() const { return m_file; }
    eFilePermission GetPermission() const { return m_permission; }
    bool IsBinary() const { return m_binary; }

protected:
    bool CanRead() const { return (m_permission & kFilePermRead) != 0; }
    bool CanWrite() const { return (m_permission & kFilePermWrite) != 0; }
    // Reads raw bytes at the position; the number read, -1 on error.
    virtual long ReadBytes(void* buffer, long count) = 0;

    SFileSpec m_file;
    eFilePermission m_permission = kFilePermNone;
    bool m_binary = false;
};

/** A raw file on a POSIX descriptor. Files it creates are not writable by others. */
class SRawFile : public SRawFileBase
{
public:
    SRawFile() = default;
    explicit SRawFile(const SFileSpec& file) : SRawFileBase(file, kFilePermNone) {}
    explicit SRawFile(eFilePermission permission) : SRawFileBase(SFileSpec(), permission) {}
    SRawFile(const SFileSpec& file, eFilePermission permission) : SRawFileBase(file, permission) {}
    ~SRawFile() override;

    bool Close() override;
    int64_t GetFileSize() const override;
    int64_t GetPos() const override;
    bool SetPos(int64_t position) override;
    bool Rewind() override;
    bool HasFileRef() const override { return m_fd >= 0; }
    void OpenFile() override;
    long ReadBlocks(SDataBlock& block, long count, bool unused) override;
    long WriteBlocks(const SDataBlock& block) override;
    long WriteString(const SString& text) override;

protected:
    long ReadBytes(void* buffer, long count) override;
    // Writes all bytes; false on error.
    bool WriteBytes(const void* data, size_t count);

private:
    int m_fd = -1;
};
