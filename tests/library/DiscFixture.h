#pragma once
// Library discs for the tests of library detection, adding, removal and copying: synthetic
// disc folders mounted through a mount table of the test's own, and answers to the library
// dialogs and message boxes that record what was asked.

#include <map>
#include <string>
#include <vector>

#include "library/SyntheticCatalogue.h"
#include "foundation/messaging/SMessageListener.h"
#include "platform/files/MountTable.h"

namespace fixture {

/** Records the "disc mounted" announcements. */
class MountedListener : public SMessageListener
{
public:
    bool OnCDMounted() override
    {
        ++m_nMounted;
        return true;
    }
    int m_nMounted = 0;
};

/**
 * The synthetic catalogue's environment with a volume folder ("media/ann" of the root) whose
 * mounts the test makes, and answers to every dialog and box.
 *
 * The Delta disc ("DELTA_DISC") announces library 4 "Delta Disc" (blocking-file name "delta",
 * licence code "DL"), which the catalogue lacks, by "Library Enablers/delta.twdb" beside its
 * blocking file "delta.BLX". Its cues: 401 "Delta One" with a 22 kHz and a 48 kHz copy
 * ("Audio 22k/Delta One.sds", "Audio 48k/Delta One.sds", their contents ending in "22" and
 * "48"), 402 "Delta Two" whose disc file has no extension ("Audio 48k/Delta Two"), and 403
 * "Delta Three", a multi-layer cue with the layers "Delta Three Keys" and "Delta Three Pads".
 */
class DiscTest : public CatalogueTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Where volumes are mounted. */
    fs::path VolumeBase() const { return m_Environment->Root() / "media" / "ann"; }
    /** Writes the Delta disc's folder under the volume base (not mounted); its path. */
    fs::path MakeDeltaDisc(const std::string& volumeName = "DELTA_DISC") const;
    /** Adds a mount of the folder to the test's mount table. */
    void Mount(const fs::path& point, const std::string& fsType = "iso9660", const std::string& device = "/dev/sr0");
    /** Takes the mount of the folder out of the table. */
    void Unmount(const fs::path& point);

    /** The common folder's "Sound Files". */
    fs::path SoundFiles() const { return m_Environment->Common() / "Sound Files"; }
    /** The file's content ("" when it does not exist). */
    static std::string Content(const fs::path& file);
    /** LocationID|IsOwned|the path's file name of a cue, from the working database. */
    std::string Where(long cueId) const;
    /** Whether a library is owned, from the working database. */
    bool Owned(long libId) const;

    /** The kind of each dialog shown ("licence", "copy", "media", "format", "remove"), in order. */
    std::vector<std::string> m_Dialogs;
    /** The answer of each kind: 1 accepts (or copies, removes, looks again), 0 declines; 1 when not given. */
    std::map<std::string, int> m_Answers;
    /** The state the remove dialog's check box is given before it is answered. */
    bool m_RemoveFiles = true;
    /** The library name the licence dialog and the agreement text it showed. */
    std::string m_LicenceHeader, m_LicenceText;
    /** The text of each message box shown, and the answer boxes get (1 OK, 0 Cancel). */
    std::vector<std::string> m_Messages;
    int m_MessageAnswer = 1;
    MountedListener m_Mounted;

private:
    void Publish();
    std::vector<platform::MountPoint> m_Mounts;
};

} // namespace fixture
