/*
 * Has ScreenSnapshot::writePrivately write to a path that already holds something, in a folder
 * that the fixture makes and removes around each test. An ordinary file is replaced; a symbolic
 * link, a hard link and a pipe are refused.
 */
#include "LumivarReceiverKit/app/ScreenSnapshot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace lumivar::receiver {
namespace {

namespace fs = std::filesystem;

class PrivateFile : public testing::Test {
protected:
    PrivateFile() { fs::create_directories(folder_); }
    ~PrivateFile() override { fs::remove_all(folder_); }

    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    bool write(const fs::path& file, std::string_view text) {
        return ScreenSnapshot::writePrivately(file, std::as_bytes(std::span(text.data(), text.size())));
    }

    const fs::path folder_ = fs::temp_directory_path() / ("snapshot-" + std::to_string(::getpid()));
    const fs::path file_ = folder_ / "screen.png";
};

TEST_F(PrivateFile, IsTheUsersAloneAndReplacesAnEarlierOne) {
    std::ofstream(file_) << "an older and longer picture";
    // Open to everyone beforehand, because a mode given while opening applies only to a file that
    // is created and would leave this one at 0777.
    fs::permissions(file_, fs::perms::all);
    ASSERT_TRUE(write(file_, "new"));
    EXPECT_EQ(contents(file_), "new");
    struct stat facts {};
    ASSERT_EQ(::stat(file_.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
}

TEST_F(PrivateFile, NeverGoesThroughALinkOrIntoASecondName) {
    const fs::path target = folder_ / "target";
    std::ofstream(target) << "theirs";
    fs::create_symlink(target, file_);
    EXPECT_FALSE(write(file_, "code"));
    fs::remove(file_);
    // A hard link looks like an ordinary file, and only the link count gives the second name away.
    fs::create_hard_link(target, file_);
    EXPECT_FALSE(write(file_, "code"));
    EXPECT_EQ(contents(target), "theirs");
    fs::remove(file_);
    // Opening a pipe to write blocks by default until someone reads from it.
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    EXPECT_FALSE(write(file_, "code")) << "and never waits at a pipe";
}

} // namespace
} // namespace lumivar::receiver
