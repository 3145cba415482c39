/*
 * Stands in for library discs and for the user who answers the program's questions about them. A
 * disc is a plain folder: MakeDeltaDisc writes it, and it becomes a volume once Mount has listed
 * it and Publish has handed the platform a table built from that list. SetUp installs answerers
 * that record what was shown and reply as the test has set, so answers are chosen before the
 * action starts. Where and Owned read the outcome from the library manager's database.
 */
#include "library/DiscFixture.h"

#include <fstream>

#include "foundation/system/SAppInfo.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/dialogs/SLibraryCopyCDDlg.h"
#include "library/dialogs/SLibraryFormatDlg.h"
#include "library/manager/SLibraryMgr.h"
#include "library/dialogs/SLibraryRemoveDlg.h"
#include "library/dialogs/SLicenseAgreementDlg.h"
#include "library/dialogs/SRequestMediaDlg.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SMessageDialog.h"

namespace fixture {

namespace {

/** The answer of a kind, 1 unless the test gave another. */
int AnswerOf(const std::map<std::string, int>& answers, const std::string& kind)
{
    const auto found = answers.find(kind);
    return found != answers.end() ? found->second : 1;
}

} // namespace

void DiscTest::SetUp()
{
    SBroadcast::Get()->AddListener(&m_Mounted);
    CatalogueTest::SetUp();
    fs::create_directories(VolumeBase());
    // Only the root is listed at first, so the volume base exists as a folder but holds no mounted
    // volume until the test calls Mount.
    m_Mounts = {{"/", "ext4", "/dev/vda1", false}};
    Publish();

    // A content type that matches no case fails the test and gets 0, which declines. The lambda
    // holds this, so it must not stay installed after the test.
    SCrossPlatformDlg::SetAnswerer([this](juce::Component& content) {
        if (auto* licence = dynamic_cast<SQueryLicenseAgreementDlg*>(&content))
        {
            m_Dialogs.push_back("licence");
            m_LicenceHeader = licence->GetHeaderLabel().getText().toStdString();
            m_LicenceText = licence->GetAgreementEditor().getText().toStdString();
            return AnswerOf(m_Answers, "licence");
        }
        if (dynamic_cast<SQueryLibraryCopyCDDlg*>(&content) != nullptr)
        {
            m_Dialogs.push_back("copy");
            return AnswerOf(m_Answers, "copy");
        }
        if (auto* media = dynamic_cast<SQueryRequestMediaDlg*>(&content))
        {
            m_Dialogs.push_back("media");
            const int answer = AnswerOf(m_Answers, "media");
            // An answer of 0 also unticks the box; dontSendNotification keeps the button's
            // listeners from running.
            media->GetCheckbox().setToggleState(answer != 0, juce::dontSendNotification);
            return answer;
        }
        if (dynamic_cast<SQueryLibraryFormatDlg*>(&content) != nullptr)
        {
            m_Dialogs.push_back("format");
            return AnswerOf(m_Answers, "format");
        }
        if (auto* remove = dynamic_cast<SQueryRemoveLibrary*>(&content))
        {
            // A hidden check box is recorded under its own kind, but the answer is still looked up
            // as "remove".
            m_Dialogs.push_back(remove->GetCheckbox().isVisible() ? "remove" : "remove without files");
            remove->GetCheckbox().setToggleState(m_RemoveFiles, juce::dontSendNotification);
            return AnswerOf(m_Answers, "remove");
        }
        ADD_FAILURE() << "an unexpected dialog";
        return 0;
    });
    SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
        m_Messages.push_back(box.GetMessageText().toStdString());
        return m_MessageAnswer;
    });
}

// The answerers go first because they point into this object. The manager's thread stops before
// the test's mount table is withdrawn and the base class clears up. The application and run modes
// live in a shared object, so they are reset for whatever runs next.
void DiscTest::TearDown()
{
    SCrossPlatformDlg::SetAnswerer(nullptr);
    SMessageDialog::SetAnswerer(nullptr);
    SLibraryMgr::Get()->StopLibMgrThread();
    platform::SetMountTable(nullptr);
    SAppInfo::Get()->SetAppMode(0);
    SAppInfo::Get()->SetRunModeInfo(SRunModeInfo());
    CatalogueTest::TearDown();
    SBroadcast::Get()->RemoveListener(&m_Mounted);
}

void DiscTest::Publish()
{
    platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(
        m_Mounts, std::vector<std::string>{VolumeBase().string()}));
}

void DiscTest::Mount(const fs::path& point, const std::string& fsType, const std::string& device)
{
    m_Mounts.push_back({point.string(), fsType, device, true});
    Publish();
}

void DiscTest::Unmount(const fs::path& point)
{
    // Matches the whole path as text and drops every entry that has it; a folder that is not
    // mounted leaves the list as it was.
    std::erase_if(m_Mounts, [&](const platform::MountPoint& mount) { return mount.path == point.string(); });
    Publish();
}

fs::path DiscTest::MakeDeltaDisc(const std::string& volumeName) const
{
    const fs::path disc = VolumeBase() / volumeName;
    // Each file ends differently, so Content shows which one was copied.
    const std::string sound = LibrarySoundContent();
    m_Environment->Write(disc / "Audio 22k" / "Delta One.sds", sound + "22");
    m_Environment->Write(disc / "Audio 48k" / "Delta One.sds", sound + "48");
    m_Environment->Write(disc / "Audio 48k" / "Delta Two", sound + "two");
    m_Environment->Write(disc / "Audio 48k" / "Delta Three.sds", sound + "three");
    m_Environment->Write(disc / "Audio 48k" / "Delta Three Keys.sds", sound + "keys");
    m_Environment->Write(disc / "Audio 48k" / "Delta Three Pads.sds", sound + "pads");
    m_Environment->Write(disc / "Library Enablers" / "delta.BLX", "<Libraries><Version>3</Version></Libraries>");

    // The CDPath values start with this name and use colons, as in "DELTA_DISC:Audio 48k:Delta
    // Two". VolName in Libs stays DELTA_DISC whatever name is passed.
    const std::string v = volumeName;
    MakeLibrary(
        disc / "Library Enablers" / "delta.twdb", "DEL", "2022-03-01",
        {
            "INSERT INTO Libs(LibID,LibName,Description,Company,VolName,BlockingFilename,BlockingURL,LicAgree,"
            "LicAgreePurchase,Hidden,ReleaseDate) VALUES(4,'Delta Disc','On a disc','Delta Co','DELTA_DISC','delta',"
            "'','DL','DL',0,'2022-01-01')",
            "INSERT INTO Cues(CueID,CueName,Type,IsMLM) VALUES(401,'Delta One','Music',0),(402,'Delta Two','Music',0),"
            "(403,'Delta Three','Music',1)",
            "INSERT INTO Links VALUES(401,4),(402,4),(403,4)",
            "INSERT INTO Words VALUES(40,'Brass','Instrument')",
            "INSERT INTO WordLinks VALUES(401,40),(402,40),(403,40)",
            "INSERT INTO Contribs VALUES(40,'Dee','Elm','Composer')",
            "INSERT INTO ContribLinks VALUES(401,40,'ASCAP',100,0)",
            "INSERT INTO Files(CueID,CDPath,Filename,LayerName,OrderNum,Rate) VALUES"
            "(401,'" + v + ":Audio 22k:Delta One.sds','Delta One',NULL,NULL,22),"
            "(401,'" + v + ":Audio 48k:Delta One.sds','Delta One',NULL,NULL,48),"
            "(402,'" + v + ":Audio 48k:Delta Two','Delta Two',NULL,NULL,48),"
            "(403,'" + v + ":Audio 48k:Delta Three.sds','Delta Three',NULL,NULL,48),"
            "(403,'" + v + ":Audio 48k:Delta Three Keys.sds','Delta Three Keys','Keys',1,48),"
            "(403,'" + v + ":Audio 48k:Delta Three Pads.sds','Delta Three Pads','Pads',2,48)",
            "INSERT INTO Purchase2(CueID,LibID,Description,SKU,URL,Price) VALUES(NULL,4,'Delta album','SD','u/d',20)",
            "INSERT INTO Purchase(CueID,LibID,Description,SKU,URL,Price) VALUES(NULL,4,'Delta album','SD','u/d',20)",
            "INSERT INTO Misc VALUES('Lic-DL','Delta terms of use.')",
        });
    return disc;
}

std::string DiscTest::Content(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string DiscTest::Where(long cueId) const
{
    // SQLite has no call for a path's last part, so it is cut out in steps. For '/m/Sound
    // Files/x.sds', the inner replace gives all its characters except '/', rtrim strips those from
    // the end until it meets a '/', leaving '/m/Sound Files/', and the outer replace removes that,
    // leaving 'x.sds'. With location 2 and an owned cue the result is "2|1|x.sds". Nulls give
    // "0|0|", and a cue without a row gives "".
    return Value(SLibraryMgr::Get()->GetDatabase(),
                 "SELECT ifnull(LocationID, 0) || '|' || ifnull(IsOwned, 0) || '|' || "
                 "replace(ifnull(Path, ''), rtrim(ifnull(Path, ''), replace(ifnull(Path, ''), '/', '')), '') FROM "
                 "UserCueInfo WHERE CueID = " +
                     std::to_string(cueId));
}

bool DiscTest::Owned(long libId) const
{
    // A null and a missing row both count as not owned: the first reads "0", the second "".
    return Value(SLibraryMgr::Get()->GetDatabase(),
                 "SELECT ifnull(IsOwned, 0) FROM UserLibInfo WHERE LibID = " + std::to_string(libId)) == "1";
}

} // namespace fixture
