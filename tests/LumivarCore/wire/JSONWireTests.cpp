/*
 * Records are encoded to JSON and compared with the exact text, then that text is decoded and
 * compared with the record. Other tests replace one member of an encoded record, or cut and damage
 * the text, to find where decoding accepts, ignores or refuses. Absent optional members are left
 * out of the text, and keys come in alphabetical order whatever the order of the fields. Refusals
 * show as an empty optional from tryDecode, while encode throws a JSONError.
 */
#include "LumivarCore/wire/Auth.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/InputEvent.h"
#include "LumivarCore/wire/JSONWire.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarCore/wire/ReceiverStats.h"
#include "LumivarCore/wire/SenderStats.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/Welcome.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace lumivar {
namespace {

// Gives nothing if the text is refused, so a test can compare the outcome without catching an
// error.
template <Record T>
std::optional<T> parse(std::string_view json) {
    return JSONWire::tryDecode<T>(Bytes::copy(json));
}

/// The texts in these tests are the protocol: a renamed field or case must not slip through to the wire.
template <Record T>
void expectCoding(const T& record, std::string_view json) {
    // Compares the whole text, so a changed key order, an added space or an extra member fails as
    // well.
    EXPECT_EQ(JSONWire::encode(record).text(), json);
    EXPECT_TRUE(parse<T>(json) == record) << json;
}

/// Reads `record` with the value of one member replaced; of two equal keys the later one counts.
template <Record T>
std::optional<T> parseWith(const T& record, const std::string& member) {
    std::string json(JSONWire::encode(record).text());
    // Takes off the closing brace to append the member. The record must encode to at least one
    // member, because the comma would otherwise follow the opening brace.
    json.pop_back();
    return parse<T>(json + "," + member + "}");
}

TEST(JSONWire, HandshakeOnTheWire) {
    // The optional members are unset here and do not appear, not even as null.
    expectCoding(Hello{0, "a", "b", "c"}, R"({"model":"b","name":"a","osVersion":"c","protocolVersion":0})");
    // Bytes are written as padded base64 with the standard alphabet: fb ff gives "+/8=", which has
    // both of its special characters. Text outside ASCII goes out as it is, and quotes are
    // escaped.
    expectCoding(
        Hello{11, "책상 \"1\"", "m", "14.2", "id", Bytes{0xfb, 0xff}, false, true, true, true, true, true, true, true,
              true},
        R"({"followsStream":true,"model":"m","name":"책상 \"1\"","nonce":"+/8=","osVersion":"14.2","paired":false,)"
        R"("protocolVersion":11,"readsOptions":true,"repair":true,"senderID":"id","sleepsTogether":true,)"
        R"("takesCamera":true,"takesInput":true,"takesMicrophone":true,"takesVolume":true})");
    // The fields are given in the order of their declaration, many of them neighbours of the same
    // type, so the differing values help to show a swapped pair. The token and the port are the
    // largest their 32 and 16 bits can hold.
    expectCoding(
        Welcome{11,
                "n",
                "id",
                "name",
                "1.2.3",
                {"a", "b"},
                {5120, 2880},
                {2560, 1440},
                true,
                false,
                true,
                false,
                true,
                4294967295,
                "r",
                AuthChallenge{AuthChallenge::Mode::pair, {1}, Bytes{2}},
                PixelSize{597, 336},
                59.94,
                Bytes{3},
                "1.0",
                true,
                true,
                true,
                ReceiverUpdatePort{1, 65535, "7"},
                true},
        R"({"appVersion":"1.0","audioPlayback":true,"auth":{"mode":"pair","nonce":"AQ==","publicKey":"Ag=="},)"
        R"("bc7":true,"channelToken":4294967295,"gpuNames":["a","b"],"h264Decode":false,"handoverToken":"Aw==",)"
        R"("hevcDecode":true,"hevcMain10Decode":false,"lendsCamera":true,"lendsMicrophone":true,)"
        R"("marketingName":"name","modelID":"id","name":"n","osVersion":"1.2.3",)"
        R"("panelMillimeters":{"height":336,"width":597},"panelPixels":{"height":2880,"width":5120},)"
        R"("panelPoints":{"height":1440,"width":2560},"protocolVersion":11,"receiverID":"r","refreshHz":59.94,)"
        R"("sleepsTogether":true,"updates":{"build":"7","port":65535,"wire":1},"wideColor":true})");
    expectCoding(AuthProof{}, R"({"mac":""})");
    expectCoding(PairConfirm{{1, 2, 3}, {4}}, R"({"mac":"BA==","publicKey":"AQID"})");
    expectCoding(HandoverNonce{{0}}, R"({"nonce":"AA=="})");
}

TEST(JSONWire, SessionOnTheWire) {
    // The colour displayP3 is written as "p3": the text of a case need not be its name in the
    // code.
    expectCoding(
        StreamConfig{StreamPath::hybrid,
                     {64, 32},
                     VideoLayer{VideoCodec::h264, {8, 4}, 9, true},
                     LinkKind::wifi,
                     false,
                     29.5,
                     StreamColor::displayP3},
        R"({"color":"p3","frameRate":29.5,"linkKind":"wifi","path":"hybrid","streamPixels":{"height":32,"width":64},)"
        R"("test":false,"video":{"bitrate":9,"codec":"h264","pixels":{"height":4,"width":8},"tenBit":true}})");
    expectCoding(
        InputEvent{InputEvent::Kind::keyUp, 0.5, 0.25, 1, 2, 3, -1.5, 2.5, true, 65535, false, 1 << 20, true},
        R"({"button":1,"buttons":3,"clicks":2,"dx":-1.5,"dy":2.5,"flags":1048576,"isRepeat":false,"keyCode":65535,)"
        R"("kind":"keyUp","precise":true,"relative":true,"x":0.5,"y":0.25})");
    // UINT64_MAX must come out with all its digits. Passing it through a double would round it to
    // 18446744073709551616, one more than the field can hold.
    expectCoding(ReceiverStats{1.5, 2.5, 3.5, 4.5, 5, 6.5, UINT64_MAX, 8.5, 9.5, 0, 0.5, true},
                 R"({"audioBufferMs":9.5,"audioUnderruns":0,"cpuPercent":6.5,"decompressMs":4.5,"displayedFPS":2.5,)"
                 R"("gpuPercent":8.5,"lateFrames":5,"memoryBytes":18446744073709551615,"panelLevel":0.5,)"
                 R"("receivedFPS":1.5,"shown":true,"uploadMs":3.5})");
    expectCoding(
        SenderStats{"en0", 0.5,  1.5, 2.5,  3.5, 4.5,  5,  6.5,  7.5,   8,       9.5,
                    10.5,  11.5, 12,  13.5, 14,  15.5, 16, true, false, "korean"},
        R"({"cableScore":5,"capacityGbps":0.5,"captureFPS":6.5,"compressionRatio":10.5,"congestionNotice":true,)"
        R"("cpuPercent":13.5,"dirtyPercent":9.5,"droppedPerMinute":8,"encodeMs":11.5,"flashBlocks":false,)"
        R"("gpuPercent":15.5,"interface":"en0","jitterMs":3.5,"language":"korean","latencyMs":2.5,)"
        R"("lossyTiles":12,"memoryBytes":14,"retransmitPercent":4.5,"sentFPS":7.5,)"
        R"("throughputBitsPerSecond":1.5,"videoBitrate":16})");
    expectCoding(ProbeResult{1, 0.5}, R"({"bytes":1,"seconds":0.5})");
    // `pause` and `relink` are written even when false, but `power`, `reopen` and `repair` are
    // left out until they are set.
    expectCoding(Bye{"r"}, R"({"pause":false,"reason":"r","relink":false})");
    expectCoding(Bye{"r", true, true, true, ReceiverPower::shutDown, true},
                 R"({"pause":true,"power":"shutDown","reason":"r","relink":true,"reopen":true,"repair":true})");
    expectCoding(ReceiverUpdateWire::Outcome{true, "7", "r"}, R"({"build":"7","installed":true,"reason":"r"})");
}

TEST(JSONWire, OptionsOnTheWire) {
    using enum ReceiverOptions::Presentation;
    using enum ReceiverOptions::Effect;
    using enum ReceiverOptions::OnDisconnect;
    expectCoding(ReceiverOptions{true, false, cover, {{"k", "n", {2, 1}}}, "s", "m", true, none, sleepDisplay, false},
                 R"({"editable":true,"effect":"none","hud":false,"launchAtLogin":false,"matchPanelMode":true,)"
                 R"("missingScreen":"m","onDisconnect":"sleepDisplay","presentation":"cover","screen":"s",)"
                 R"("screens":[{"key":"k","name":"n","pixels":{"height":1,"width":2}}]})");
    // An empty text and a false are values like others and are written; being unset is what leaves
    // a member out. A change that sets nothing is an empty object.
    expectCoding(ReceiverOptionsChange{true, space, "", false, tiles, showDesktop, true},
                 R"({"effect":"tiles","hud":true,"launchAtLogin":true,"matchPanelMode":false,)"
                 R"("onDisconnect":"showDesktop","presentation":"space","screen":""})");
    expectCoding(ReceiverOptionsChange{}, "{}");
}

TEST(JSONWire, AbsentMembersAreLeftOut) {
    expectCoding(PixelSize{1920, 1080}, R"({"height":1080,"width":1920})");
    // Counts members by their colons, which works because these records are flat and none of their
    // texts contains one.
    const auto members = [](const auto& record) { return std::ranges::count(JSONWire::encode(record), ':'); };
    // Ten of the twelve members: a zero that was set is written. The same goes below for 13 of 21
    // and 12 of 13.
    EXPECT_EQ(members(ReceiverStats{.audioUnderruns = 0, .shown = true}), 10);
    EXPECT_EQ(members(SenderStats{}), 13);
    EXPECT_EQ(members(InputEvent{.kind = InputEvent::Kind::keyDown}), 12);
}

TEST(JSONWire, NumbersAreWrittenAndReadAlikeInEveryLocale) {
    // One whose decimal mark is a comma, made here because a computer need not have any but C installed.
    const test::TemporaryFolder locales;
    const std::string make = "localedef -i de_DE -f UTF-8 " + (locales / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // The folder has to be known before setlocale looks for the locale in it. The check of the
    // decimal mark makes sure the comma is really in force, since the test would prove nothing
    // without it.
    setenv("LOCPATH", locales.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // Neither grouping marks in the million nor a decimal comma may appear.
    expectCoding(ProbeResult{1'000'000, 0.25}, R"({"bytes":1000000,"seconds":0.25})");
    EXPECT_EQ(parse<ProbeResult>(R"({"bytes":1,"seconds":1.5e-3})").value().seconds, 0.0015);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

// What counts is the value, not the spelling: 2.0 and -2e3 are whole. The limits are exact to the
// last digit, which a double could not tell apart, since INT64_MAX would round up to
// 9223372036854775808.
TEST(JSONWire, AnIntegerIsAnyWholeNumberThatFitsItsField) {
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"2.0", 2},
        {"-2e3", -2000},
        {"-0.0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"1e19", {}},
        {"1e999", {}},
        {"2.5", {}},
        {"\"2\"", {}},
        {"true", {}},
        {"null", {}},
    };
    for (const auto& [number, expected] : cases) {
        const auto size = parse<PixelSize>(R"({"height":0,"width":)" + number + "}");
        EXPECT_EQ(size ? std::optional(size->width) : std::nullopt, expected) << number;
    }
    // 1e19 is too large for a signed 64-bit field but fits an unsigned one. The members below are
    // each just outside their range: below zero, 2^64 and 2^16.
    EXPECT_EQ(parseWith(InputEvent{}, R"("flags":1e19)").value().flags, 10'000'000'000'000'000'000U);
    for (const char* member : {R"("flags":-1)", R"("flags":18446744073709551616)", R"("keyCode":65536)"}) {
        EXPECT_FALSE(parseWith(InputEvent{}, member)) << member;
    }
}

TEST(JSONWire, OneMemberThatDoesNotFitFailsTheRecord) {
    // Nothing is converted: 1 is no boolean, "60" no number, and "Pair" is not "pair". Base64
    // without its padding fails, and so does a half-filled nested record. 4294967296 is one more
    // than the token's 32 bits hold.
    for (const char* member :
         {R"("bc7":1)", R"("name":null)", R"("name":5)", R"("gpuNames":"a")", R"("gpuNames":[null])",
          R"("panelPixels":[1,2])", R"("panelPixels":{"width":1})", R"("channelToken":4294967296)",
          R"("refreshHz":"60")", R"("handoverToken":"AA")", R"("auth":{"mode":"Pair","nonce":""})"}) {
        EXPECT_FALSE(parseWith(Welcome{}, member)) << member;
    }
    // Null counts as absent for an optional member, whereas the required name above refuses it. An
    // unknown member is skipped whole, and the bracket inside its text must not end the array
    // early.
    for (const char* member : {R"("refreshHz":null)", R"("auth":null)", R"("unknown":[{"a":"]"}])"}) {
        EXPECT_TRUE(parseWith(Welcome{}, member) == Welcome{}) << member;
    }
    EXPECT_EQ(parseWith(Welcome{}, R"("refreshHz":120)").value().refreshHz, 120);
}

TEST(JSONWire, APayloadIsExactlyOneObject) {
    using namespace std::string_view_literals;
    // The literals carry their length, so "{}\0x" keeps what follows the zero byte. As a plain C
    // string it would end after "{}" and be accepted.
    for (const auto json :
         {""sv, "null"sv, "[]"sv, "{"sv, "{}{}"sv, "{}\0x"sv, "{\"a\":NaN}"sv, "{\"a\":\"\xff\"}"sv}) {
        EXPECT_FALSE(parse<ReceiverOptionsChange>(json)) << json;
    }
    // White space around the object is allowed.
    EXPECT_TRUE(parse<ReceiverOptionsChange>(" {\n} "));
}

TEST(JSONWire, DeepNestingFailsButBracketsInATextDoNot) {
    const std::string open(1'000'000, '[');
    // In the raw text "\\" is one escaped backslash, so the text ends there and the million
    // brackets are real nesting. They are balanced, which leaves depth as the reason to refuse
    // them.
    EXPECT_FALSE(parseWith(Bye{}, R"("a":"\\","b":)" + open + std::string(open.size(), ']')));
    // Here the backslash escapes the quote, so the text goes on and the brackets are part of it.
    EXPECT_TRUE(parseWith(Bye{}, R"("a":"\")" + open + '"'));
}

TEST(JSONWire, NoDamageGetsAnythingButAJSONError) {
    const Welcome welcome{.name = "n",
                          .gpuNames = {"g"},
                          .panelPixels = {5120, 2880},
                          .channelToken = 7,
                          .auth = AuthChallenge{AuthChallenge::Mode::pair, {1, 2}, Bytes{3}},
                          .refreshHz = 59.94,
                          .handoverToken = Bytes{4, 5, 6},
                          .updates = ReceiverUpdatePort{1, 2, "3"}};
    const Bytes good = JSONWire::encode(welcome);
    for (std::size_t at = 0; at < good.size(); ++at) {
        // A text cut anywhere lacks its closing brace, so each cut must be refused.
        EXPECT_FALSE(JSONWire::tryDecode<Welcome>(good.slice(0, at))) << at;
        for (const char symbol : {'\0', '"', '\\', '{', '}', '[', ',', ':', '-', '.', 'e', '9', 'n', '\x80', '\xff'}) {
            std::vector damaged(good.begin(), good.end());
            damaged[at] = static_cast<std::uint8_t>(symbol);
            // A changed byte may still leave a good record, such as one with another digit, so the
            // result is not looked at. An exception escaping tryDecode would fail the test.
            JSONWire::tryDecode<Welcome>(damaged);
            JSONWire::tryDecode<ReceiverOptionsChange>(damaged);
        }
    }
}

TEST(JSONWire, ByeAndOptionChangesAreReadLeniently) {
    // An unknown or mistyped `power` is read as absent, so the rest of the message still counts.
    for (const char* json : {R"({"reason":"r"})", R"({"reason":"r","power":"off"})", R"({"reason":"r","power":1})"}) {
        EXPECT_EQ(parse<Bye>(json), Bye{"r"}) << json;
    }
    // The leniency ends there: a missing reason or a mistyped flag refuses the whole message.
    for (const char* json : {"{}", R"({"reason":"r","pause":1})", R"({"reason":"r","reopen":"yes"})"}) {
        EXPECT_FALSE(parse<Bye>(json)) << json;
    }
    // In a change each member that does not fit is dropped on its own and `hud` survives. The full
    // ReceiverOptions below is strict and refuses the same effect.
    EXPECT_EQ(parse<ReceiverOptionsChange>(R"({"effect":"sparks","hud":true,"launchAtLogin":"yes"})"),
              ReceiverOptionsChange{.hud = true});
    EXPECT_FALSE(parseWith(ReceiverOptions{}, R"("effect":"sparks")"));
}

TEST(JSONWire, OnlyANumberThatIsNotFiniteCannotBeEncoded) {
    EXPECT_THROW(JSONWire::message(MessageType::input, InputEvent{.x = INFINITY}), JSONError);
    EXPECT_THROW(JSONWire::encode(ReceiverStats{.panelLevel = NAN}), JSONError);
    // A byte that is not valid UTF-8 does not stop encoding; it is replaced by U+FFFD, so the text
    // does not come back unchanged.
    EXPECT_EQ(JSONWire::decode<Bye>(JSONWire::encode(Bye{"caf\xe9!"})).reason, "caf\uFFFD!");
}

} // namespace
} // namespace lumivar
