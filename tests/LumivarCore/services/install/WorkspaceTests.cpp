/*
 * Checks on a real temporary folder that a workspace is a folder beside the app, that it goes with
 * its contents when the object leaves its scope, and that clearing leftovers depends on both name
 * and kind.
 */
#include "LumivarCore/services/install/Workspace.h"
#include "support/TemporaryFolder.h"
#include "support/UpdateFixtures.h"

#include <gmock/gmock.h>

namespace lumivar {
namespace {

namespace fs = std::filesystem;
using testing::UnorderedElementsAre;

TEST(Workspace, GoesWithWhatIsInItAndTakesTheLeftoversOfEarlierCopiesOnly) {
    const test::TemporaryFolder folder;
    const platform::Path app = folder / "Tavrin.app";
    fs::create_directories(app);
    {
        const Workspace workspace(app);
        EXPECT_EQ(workspace.path().parent_path(), folder.path());
        fs::create_directories(workspace.path() / "unpacked/Tavrin.app");
    }
    EXPECT_THAT(test::namesIn(folder.path()), UnorderedElementsAre("Tavrin.app"));

    const Workspace kept(app);
    fs::create_directories(kept.path() / "unpacked/Tavrin.app/Contents");
    const platform::Path aside = folder / "elsewhere";
    fs::create_directories(aside / "inside");
    fs::create_directory_symlink(aside, folder / ".Tavrin update link");
    platform::writeFileAtomically(folder / ".Tavrin update note", "not a folder");
    fs::create_directories(folder / ".Other update 1");
    // The folder of kept plays the leftover here, so it must go although its object still lives.
    // The link, the plain file and the other app's folder share only part of what marks a
    // leftover, so they stay.
    Workspace::removeLeftovers(app);

    EXPECT_THAT(test::namesIn(folder.path()), UnorderedElementsAre("Tavrin.app", "elsewhere", ".Tavrin update link",
                                                                   ".Tavrin update note", ".Other update 1"));
    EXPECT_TRUE(fs::exists(aside / "inside"));
}

} // namespace
} // namespace lumivar
