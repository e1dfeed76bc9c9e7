/*
 * Pins the pairing and handover cryptography to fixed answers, so that a change to a derivation
 * shows up as a changed byte. Both sides' keys and nonces are constants, and the key that pairing
 * ends with is the one that the later proofs and the handover start from. The remaining tests
 * cover refused peer keys, the comparison of proofs and the random codes and nonces.
 */
#include "LumivarCore/transport/Handover.h"
#include "LumivarCore/transport/Pairing.h"

#include <gmock/gmock.h>

#include <set>

namespace lumivar::test {
namespace {

// Takes two digits per byte, so "5dab" becomes 0x5d, 0xab. The digits must come in pairs: a single
// one at the end would become a byte of its own.
Bytes hex(const std::string& digits) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

// The two key pairs are those of RFC 7748, section 6.1. The answers were computed from that section's shared secret
// with Python's hmac and hashlib, by the rules of docs/protocol.md, with HKDF written out as RFC 5869 gives it.
const auto senderKey =
    Pairing::PrivateKey::fromRaw(hex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb"));
const auto receiverKey =
    Pairing::PrivateKey::fromRaw(hex("5dafade0eaed6963904de9d7bc9a6208e7f665b912b9747ce6c2049c571ebee6"));
// The two nonces differ so that swapping them in a derivation would change the answers.
const Bytes senderNonce = std::vector<std::uint8_t>(16, 0x11);
const Bytes receiverNonce = std::vector<std::uint8_t>(16, 0x22);
// Must stay equal to what pairingKey yields in the first test; the proofs and handover secrets
// below are computed from it.
const Bytes keptKey = hex("7c2c362e4a665f730c5a392c61765e7dc1edb91f3ce2c9fab5ab438857e7cffb");

TEST(Pairing, KnownAnswers) {
    const Pairing::Transcript pairing{
        "S", "R", senderNonce, receiverNonce, senderKey.publicKey(), receiverKey.publicKey()};
    const Bytes session = Pairing::sessionKey(senderKey, pairing.receiverKey, pairing);
    EXPECT_EQ(session, hex("a2ee631096c39727e796ee01385480ca547152f4af03a0bed9a7784555f73002"));
    // The other side combines its own private key with the sender's public one and has to reach
    // the same session key over the same transcript.
    EXPECT_EQ(Pairing::sessionKey(receiverKey, pairing.senderKey, pairing), session);
    EXPECT_EQ(Pairing::confirm(session, "004217", pairing),
              hex("8a89b634c44c2ee4939e11dd33107410ba4ae1517b5e4a48f1fb06bfcdfeeba9"));
    EXPECT_EQ(Pairing::pairedProof(session, pairing),
              hex("bf0814338e99aaf0d7071de59e19bd41a2800c4bdefb5c0271ad2a12b058c3a2"));
    EXPECT_EQ(Pairing::pairingKey(session, "004217", pairing), keptKey);

    // A later meeting proves the kept key with nonces alone, so the transcript carries no public
    // keys. The role goes into the proof, which is why one side's answer cannot be sent back as
    // the other's.
    const Pairing::Transcript later{"S", "R", senderNonce, receiverNonce};
    EXPECT_EQ(Pairing::proof(keptKey, Pairing::Role::sender, later),
              hex("dd33203daf88b319b77cacae5adb626c3ff2e28f58193c956b25d550ba0a04b5"));
    EXPECT_EQ(Pairing::proof(keptKey, Pairing::Role::receiver, later),
              hex("0c4a052d81821a1b0f06b2aa3b44b7f287bfdb8e509e1074972c3540fed1820f"));
}

TEST(Handover, KnownAnswers) {
    const Bytes token = std::vector<std::uint8_t>(16, 0x33);
    const Bytes secret = Handover::secret(keptKey, token);
    EXPECT_EQ(secret, hex("ad35f46131e774efdd0d2bc4039cc33c88bae2b29bf0b149d69859662c8e701b"));
    // Without a kept key the secret still follows from the token, and differs from the one above.
    EXPECT_EQ(Handover::secret(std::nullopt, token),
              hex("8ab48fee6bad5b6165fec8bfb886afa30157160d60f78e3290596432c51524d5"));
    EXPECT_EQ(Handover::proof(secret, Handover::Role::sender, senderNonce, receiverNonce),
              hex("7c00f867c4727761af0635c26d66931f44520b9f366bc2c7c3b8c602dd4aa030"));
    EXPECT_EQ(Handover::proof(secret, Handover::Role::receiver, senderNonce, receiverNonce),
              hex("02d8aba6543d4a205a8b21fb5e6ae8c557727dbbe4ce9555c4c2856541c6649a"));
    EXPECT_EQ(Handover::secret(Bytes(), Bytes()).size(), 32u);

    EXPECT_EQ(fromRawValue<Handover::Role>("handover receiver"), Handover::Role::receiver);
    EXPECT_EQ(fromRawValue<Handover::Role>("auth receiver"), std::nullopt);
}

TEST(Pairing, RefusesAPeerKeyOfTheWrongSizeOrOneThatForcesTheSecret) {
    // Three keys fail by their length of 0, 31 or 33 bytes. The last has the right length, so a
    // check of the size alone would let it through.
    for (const Bytes& peer : {Bytes(), Bytes(std::vector<std::uint8_t>(31, 9)), Bytes(std::vector<std::uint8_t>(33, 9)),
                              Bytes(std::vector<std::uint8_t>(32, 0))})
        EXPECT_THROW(Pairing::sessionKey(Pairing::newKey(), peer, {}), platform::CryptoError) << peer.size();
}

TEST(Pairing, AProofMatchesOnlyItself) {
    // The copy has its own storage, so this shows that the bytes are compared; the 31-byte slice
    // then shows that a matching prefix is not enough.
    EXPECT_TRUE(Pairing::matches(keptKey, Bytes::copy(keptKey.span())));
    EXPECT_FALSE(Pairing::matches(keptKey, keptKey.slice(0, 31)));
    EXPECT_FALSE(Pairing::matches(keptKey, {}));
    EXPECT_FALSE(Pairing::matches({1, 2, 3}, {1, 2, 4}));
}

TEST(Pairing, CodesHaveSixDigitsAndSpanTheirRange) {
    std::set<char> leading;
    // With 2000 codes, the chance that a given leading digit never turns up is 0.9^2000,
    // practically zero. Zero is among the ten, so codes have to stay strings to keep their leading
    // zeros.
    for (int i = 0; i < 2000; ++i) {
        const std::string code = Pairing::code();
        ASSERT_THAT(code, testing::MatchesRegex("[0-9]{6}"));
        leading.insert(code[0]);
    }
    EXPECT_EQ(leading.size(), 10u);
    EXPECT_NE(Pairing::nonce(), Pairing::nonce());
}

} // namespace
} // namespace lumivar::test
