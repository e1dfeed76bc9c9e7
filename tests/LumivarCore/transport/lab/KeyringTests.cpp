/*
 * Pairing keys are stored and read back through a real keyring daemon on the lab's "display" host,
 * which the tests restart, lock, freeze or hide. The fixture puts a KeychainPairingStore on top of
 * a SecretServiceKeychain, so each check passes through both layers and the session bus. Failures
 * are judged by the returned value together with what reaches stderr.
 */
#include "LumivarCore/transport/KeychainPairingStore.h"
#include "LumivarCore/transport/Pairing.h"
#include "Platform/keychain/SecretServiceKeychain.h"
#include "support/LabHosts.h"

#include <gmock/gmock.h>

namespace lumivar::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* secretService = "org.freedesktop.secrets";

// The old owner of the bus name must end before the new daemon can take it. The piped text unlocks
// the new one, and the wait of up to 30 s keeps a test from asking before the name is back.
void restartKeyring() {
    lab::endOwnerOf("display", "--session", secretService);
    lab::start("display", {"sh", "-c", "printf lab | gnome-keyring-daemon --foreground --unlock --components=secrets"});
    lab::run("display", {"gdbus", "wait", "--session", "-t", "30", secretService});
}

template <class Work>
std::string logOf(Work work) {
    testing::internal::CaptureStderr();
    work();
    return testing::internal::GetCapturedStderr();
}

// The store works on the keychain, so the keychain is declared first. The destructor body runs
// before either member goes, which lets it clear the role's items.
class KeyringTest : public testing::Test {
protected:
    ~KeyringTest() override { keychain.removeAll("test.sender"); }

    platform::SecretServiceKeychain keychain{patience};
    KeychainPairingStore store{keychain, "test.sender"};
    /// Neither text nor free of zero bytes.
    const Bytes key{0x00, 0xff, 0xfe, 0x00, 0x80, 0x01};
};

TEST_F(KeyringTest, KeepsOneItemForEachPeerAndRoleAcrossARestart) {
    KeychainPairingStore otherRole(keychain, "test.receiver");
    ASSERT_TRUE(otherRole.save(Pairing::nonce(), "a", "Elsewhere"));
    ASSERT_TRUE(store.save(Pairing::nonce(), "a", "old name"));
    ASSERT_TRUE(store.save(key, "a", "mac 10"));
    ASSERT_TRUE(store.save(Pairing::nonce(), "b", "Mac 9"));
    ASSERT_TRUE(store.save(Pairing::nonce(), "unnamed", ""));
    ASSERT_TRUE(store.save(Pairing::nonce(), "\xff", "\xff"));
    // The peer "\xff" is not valid UTF-8, yet it must be possible to save and remove it. Removing
    // a peer that was never saved does no harm.
    store.remove("\xff");
    store.remove("never paired");

    restartKeyring();
    EXPECT_TRUE(eventually([&] { return store.key("a") == key; }));
    EXPECT_EQ(logOf([&] { EXPECT_EQ(store.key("c"), std::nullopt); }), "");
    // The order follows the names, not the peers: "b" comes before "a". The second save for "a"
    // replaced its key and name, and an empty name is shown as the peer itself.
    EXPECT_THAT(store.pairs(),
                ElementsAre(PairedPeer{"b", "Mac 9"}, PairedPeer{"a", "mac 10"}, PairedPeer{"unnamed", "unnamed"}));

    keychain.removeAll("test.sender");
    EXPECT_THAT(store.pairs(), ElementsAre());
    EXPECT_THAT(otherRole.pairs(), ElementsAre(PairedPeer{"a", "Elsewhere"}));
}

TEST_F(KeyringTest, ALockedKeyringIsNamedAsSuch) {
    ASSERT_TRUE(store.save(key, "a", "A"));
    lab::run("display",
             {"gdbus", "call", "--session", "-d", secretService, "-o", "/org/freedesktop/secrets", "-m",
              "org.freedesktop.Secret.Service.Lock", "[objectpath '/org/freedesktop/secrets/collection/login']"});
    EXPECT_THAT(logOf([&] { EXPECT_EQ(store.key("a"), std::nullopt); }), HasSubstr("the keyring is locked"));
    EXPECT_THAT(logOf([&] { EXPECT_FALSE(store.save(key, "b", "B")); }), HasSubstr("the keyring is locked"));

    restartKeyring();
    EXPECT_TRUE(eventually([&] { return store.key("a") == key; }));
}

TEST_F(KeyringTest, AStuckKeyringIsGivenUp) {
    ASSERT_TRUE(store.save(key, "a", "A"));
    platform::SecretServiceKeychain impatient(200ms);
    const int daemon = lab::ownerOf("display", "--session", secretService);
    // A stopped process keeps its bus name but answers nothing, so the 200 ms limit has to end the
    // call. SIGCONT must follow before the last read and the fixture's cleanup, which need the
    // daemon.
    kill(daemon, SIGSTOP);
    const std::string log =
        logOf([&] { EXPECT_EQ(KeychainPairingStore(impatient, "test.sender").key("a"), std::nullopt); });
    kill(daemon, SIGCONT);
    EXPECT_THAT(log, HasSubstr("the keyring did not answer within 0.2 s"));
    EXPECT_EQ(store.key("a"), key);
}

TEST(KeyringDeathTest, WithoutAKeyringSavingFails) {
    // In a process of its own, because a process finds its session bus only once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto save = [] {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        platform::SecretServiceKeychain keychain(patience);
        // The exit code is the result of save, so the expected 0 means false: nothing was saved.
        _exit(KeychainPairingStore(keychain, "test.sender").save({1}, "a", "A"));
    };
    EXPECT_EXIT(save(), testing::ExitedWithCode(0), "keychain: cannot keep a pairing key: there is no keyring");
}

} // namespace
} // namespace lumivar::test
