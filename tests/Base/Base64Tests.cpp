/*
 * Holds the Base64 codec to a round trip at each padding length and to a single accepted spelling
 * for any bytes.
 */
#include "Base/Base64.h"

#include <gtest/gtest.h>

namespace lumivar {
namespace {

TEST(Base64, CodesEveryLengthOfPadding) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64::encode(bytesOf(bytes)), text);
        EXPECT_EQ(Base64::decode(text), Bytes::copy(bytes));
    }
}

TEST(Base64, RefusesAnyOtherSpelling) {
    // Zh== differs from Zg== only in bits that the padding discards, yet it is refused.
    for (const char* text : {"Zg", "Zg=", "Zg===", "Zh==", "Z===", "====", "Zg==Zg==", "Zm9v\n", "Zm 9v", "-_-_"}) {
        EXPECT_FALSE(Base64::decode(text)) << text;
    }
}

} // namespace
} // namespace lumivar
