// The program started where the loader finds libcurl but cannot open it: the store's first page
// and the first download fail with the library's reason, and the store's box says the store
// cannot be reached and why; nothing ends the program.
#include "store/StoreFixture.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "foundation/jobs/SFileDownloader.h"
#include "foundation/net/SCurlLibrary.h"
#include "support/MaskedLibraries.h"

namespace
{
enum WithoutCurlExit
{
    kWithoutCurlOk = 0,
    kWithoutCurlStoreNotTold = 1,
    kWithoutCurlDownloadNotTold = 2
};

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}
} // namespace

TEST_F(StoreTest, WithoutLibcurlTheStoreAndADownloadFailWithTheReasonAndTheSessionGoesOn)
{
    const MaskedLibraries masked({SCurlLibrary::FileName()});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto session = [this] {
        int failed = 0;
        // The client's own platform half, which reaches the store through libcurl.
        SPurchaseBrowserBase::SetFactory(nullptr);
        SPurchaseBrowserBase::Make()->Login(S("ann@store.test"), S("pw"));
        const std::string told = m_Collaborators->messages.empty() ? "" : m_Collaborators->messages.back();
        std::cerr << told << "\n";
        if (!StartsWith(told, std::string("STORE_LIBRARY_MISSING|the network library ") + SCurlLibrary::FileName() +
                                  " could not be opened ("))
            failed |= kWithoutCurlStoreNotTold;

        SFileDownloader download(SFileSpec(S("https://store.test/content/update.xml")),
                                 SFileSpec::FromNativePath(m_Tree.Path("update.xml")));
        const bool fetched = download.Process();
        const std::string why = FileText::ToUTF8(download.GetLastError());
        std::cerr << why << "\n";
        if (fetched || !StartsWith(why, std::string("the network library ") + SCurlLibrary::FileName()))
            failed |= kWithoutCurlDownloadNotTold;
        std::cerr.flush();
        std::_Exit(failed);
    };
    EXPECT_EXIT(session(), testing::ExitedWithCode(kWithoutCurlOk), "");
}
