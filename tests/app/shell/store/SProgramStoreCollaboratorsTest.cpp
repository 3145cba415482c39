// The program's answers to the store client: the store's action button sends only while a
// host link waits, as the real plug-in manager says.

#include "app/host/HostLinkFixture.h"
#include "app/shell/store/SProgramStoreCollaborators.h"
#include "library/records/SCueInfo.h"
#include "store/account/SAccountMgr.h"
#include "store/services/SStoreCollaborators.h"

namespace
{
// Puts the program's own store collaborators in place of the default ones and checks that the
// store's action button follows the plug-in manager. Each row of the case table sets up a host
// link and a plug-in type on the manager, then reads the button for an owned cue. The
// collaborators are global state, so the destructor clears them before the next test.
class ProgramStoreCollaboratorsTest : public HostLinkTest
{
protected:
    ProgramStoreCollaboratorsTest() { SStoreCollaborators::Set(std::make_shared<SProgramStoreCollaborators>()); }
    ~ProgramStoreCollaboratorsTest() override { SStoreCollaborators::Set(nullptr); }
};
} // namespace

TEST_F(ProgramStoreCollaboratorsTest, TheActionButtonSendsOnlyWhileAHostLinkWaits)
{
    SCueInfo owned;
    owned.SetCueID(900101);
    owned.SetOwned(true);
    // Joins the label and the numeric action, so "Send 2" pins both in one comparison; the enabled
    // flag and the tip are not compared.
    const auto button = [&owned] {
        SString label;
        SString tip;
        bool enabled = false;
        SAccountMgr::eCuratorAction action = SAccountMgr::kActionNone;
        SAccountMgr::Get()->GetStoreActionButtonState(owned, label, enabled, action, tip);
        return Utf8(label) + " " + std::to_string(action);
    };

    const struct
    {
        ePluginControllerType link;
        ePlugInType type;
        const char* expected;
    } cases[] = {
        {ePluginControllerNone, ePlugInNone, "Insert Clip 1"},
        {ePluginControllerAdobe, ePlugInNone, "Insert Clip 1"}, // connected, nothing asked for yet
        {ePluginControllerAdobe, ePlugInPremierePro, "Send 2"},
        {ePluginControllerAdobe, ePlugInAfterEffects, "Send 2"},
        {ePluginControllerFCPX, ePlugInFCPX, "Send 2"},
        {ePluginControllerNone, ePlugInNone, "Insert Clip 1"}, // closed again
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Closing every link first keeps a row from inheriting the previous row's connection.
        manager.CloseConnection(ePluginControllerAny);
        if (c.link != ePluginControllerNone)
            manager.CreateCommunication(c.link);
        manager.SetPluginType(c.type);
        EXPECT_EQ(SStoreCollaborators::Get().IsHostPluginActive(), manager.IsPluginActive());
        EXPECT_EQ(button(), c.expected);
    }
}
