#pragma once
// Mounted volumes: each mounted file system of the mount table, named by a small reference
// number that stays the same for a mount point for the life of the process.

#include <cstdint>
#include <vector>

#include "foundation/time/SDateTime.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

namespace platform
{
struct MountPoint;
}

/** Which volumes a listing takes. */
enum VolumeSelectionType
{
    kAllVolumes = 0, ///< every mounted volume
    kCDVolumes = 1   ///< CD and DVD volumes only
};

/** The questions every volume answers; failures answer empty text, 0 or false. */
class SVolumeBase
{
public:
    SVolumeBase() = default;
    SVolumeBase(const SVolumeBase&) = default;
    virtual ~SVolumeBase() = default;

    virtual bool operator==(const SVolumeBase& other) const = 0;
    /** The volume name: the last component of its mount point ("/" for the root volume). */
    virtual SString GetName() const = 0;
    /** The kernel's name of the volume's device (e.g. "sdb1"), or the mount source of a volume without one. */
    virtual SString GetID() const = 0;
    /** Total bytes. */
    virtual uint64_t Capacity() const = 0;
    /** The creation date as the user's date text ("" when unknown). */
    virtual SString GetSignature() const = 0;
    /** Bytes free for this user. */
    virtual uint64_t FreeSpace() const = 0;
    /** A CD or DVD: an iso9660 or udf file system, or a device sysfs calls optical. */
    virtual bool IsCDRom() const = 0;
    /** An audio CD mounted through a CD audio file system. */
    virtual bool IsAudioCD() const = 0;
    /** The root folder (invalid when not mounted). */
    virtual SFileSpec GetRootDirectory() const = 0;
    /**
        Clears both answers (either pointer may be null) and returns false when the volume is not
        mounted. Otherwise sets the first when the volume is mounted read-only on a writable
        device, else the second when the device itself is write-protected; returns true.
    */
    virtual bool GetReadOnly(bool* softwareLocked, bool* hardwareLocked) const = 0;
    /** Shared through the desktop's file sharing: never on this platform. */
    virtual bool IsSharable() const = 0;
    /** Removable media, a disc or a disk attached over USB. */
    virtual bool IsEjectable() const = 0;
    /** Still in the mount table while its device node is gone (the medium went away). */
    virtual bool IsEjected() const = 0;
    /** Mounted, with its device present. */
    virtual bool IsOnline() const = 0;
    /** A network file system that is not ejectable. */
    virtual bool IsNetwork() const = 0;
    /** The reference number is not 0. */
    virtual bool IsValid() const = 0;
    virtual SVolumeBase& operator=(const SVolumeBase& other) = 0;
    /** The reference number. */
    virtual int16_t GetVRefNum() const = 0;
};

/**
    One volume, by its reference number (0: no volume). Values hold no resources; one that
    outlives its mount answers failures.
*/
class SVolume final : public SVolumeBase
{
public:
    /** No volume. */
    SVolume() = default;
    /** The volume of a reference number. */
    explicit SVolume(int16_t vRefNum) : m_vRefNum(vRefNum) {}
    /** The volume that holds the referenced object; invalid when the object does not exist. */
    explicit SVolume(const SFileSpec& item);
    /** The first mounted volume whose name equals the text exactly; invalid when none does. */
    explicit SVolume(const SString& name);
    SVolume(const SVolume& other) = default;
    SVolume& operator=(const SVolume& other)
    {
        m_vRefNum = other.m_vRefNum;
        return *this;
    }

    bool operator==(const SVolumeBase& other) const override;
    bool operator==(const SVolume& other) const { return m_vRefNum == other.m_vRefNum; }
    bool operator!=(const SVolume& other) const { return m_vRefNum != other.m_vRefNum; }
    SString GetName() const override;
    SString GetID() const override;
    uint64_t Capacity() const override;
    SString GetSignature() const override;
    uint64_t FreeSpace() const override;
    bool IsCDRom() const override;
    bool IsAudioCD() const override;
    SFileSpec GetRootDirectory() const override;
    bool GetReadOnly(bool* softwareLocked, bool* hardwareLocked) const override;
    bool IsSharable() const override;
    bool IsEjectable() const override;
    bool IsEjected() const override;
    bool IsOnline() const override;
    bool IsNetwork() const override;
    bool IsValid() const override { return m_vRefNum != 0; }
    SVolumeBase& operator=(const SVolumeBase& other) override;
    int16_t GetVRefNum() const override { return m_vRefNum; }

    /** The creation date of the volume's root folder, invalid when unknown. */
    SDateTime CreateDate() const;

    /** What GetID answers for the volume of a mount, also after it was unmounted. */
    static SString GetIDOfMount(const platform::MountPoint& mount);
    /** Replaces the list with every mounted volume; returns the number of volumes. */
    static int GetVolumes(std::vector<SVolume>& volumes);
    /** Replaces the list with the mounted volumes of the selection; returns their number. */
    static int GetSpecifiedVolumes(std::vector<SVolume>& volumes, VolumeSelectionType selection);

private:
    int16_t m_vRefNum = 0;
};
