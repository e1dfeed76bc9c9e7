/*
 * Holds the basic value helpers to their edges: slices that would wrap, equal values, listeners
 * that destroy their signal, numbers outside the target range, control characters and malformed
 * text.
 */
#include "Base/Bytes.h"
#include "Base/Log.h"
#include "Base/Observable.h"
#include "Base/Saturate.h"
#include "Base/UTF8.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivar {
namespace {

TEST(Bytes, BorrowedMemoryIsReleasedWithItsLastSlice) {
    const std::uint8_t memory[] = {1, 2, 3, 4};
    int releases = 0;
    Bytes slice = Bytes::borrow(memory, [&] { ++releases; }).slice(1, 2);
    EXPECT_EQ(slice.data(), memory + 1);
    EXPECT_EQ(slice, (Bytes{2, 3}));
    // Offset 1 plus SIZE_MAX wraps to 0, so a check on the sum alone would let this through.
    EXPECT_THROW(slice.slice(1, SIZE_MAX), std::out_of_range);
    EXPECT_THROW(slice.slice(3), std::out_of_range);
    EXPECT_EQ(releases, 0);
    slice = {};
    EXPECT_EQ(releases, 1);
}

TEST(Observable, AnnouncesBeforeAndAfterStoringEvenAnEqualValue) {
    Observable<int> value(1);
    std::vector<std::pair<int, int>> heard;
    const auto record = [&](int next) { heard.emplace_back(next, *value); };
    const auto before = value.onWillSet(record);
    const auto after = value.onDidSet(record);
    value.set(2);
    value.set(2);
    value.update(2);
    // Each pair is the announced value and the stored one: two sets give four pairs, and update
    // with an equal value gives none.
    EXPECT_EQ(heard, (decltype(heard){{2, 1}, {2, 2}, {2, 2}, {2, 2}}));
}

TEST(Signal, AListenerMayCancelALaterOneAndDestroyTheSignal) {
    auto signal = std::make_unique<Signal<>>();
    Subscription later;
    const auto first = signal->connect([&] {
        later.cancel();
        // The signal dies while emit is still on the stack, so emit may not touch it once this
        // listener returns.
        signal.reset();
    });
    later = signal->connect([] { FAIL(); });
    signal->emit();
}

TEST(Saturate, HoldsEveryNumberToTheRange) {
    EXPECT_EQ(saturate<int>(NAN), 0);
    EXPECT_EQ(saturate<int>(-2.9), -2);
    // 2^63 is one more than INT64_MAX, which a double cannot hold exactly: converting that limit
    // for a comparison rounds it up to this very number.
    EXPECT_EQ(saturate<std::int64_t>(0x1p63), INT64_MAX);
    EXPECT_EQ(saturate<std::uint8_t>(-INFINITY), 0);
    EXPECT_EQ(saturate<int>(UINT64_MAX), INT32_MAX);
    EXPECT_EQ(saturate<unsigned>(-1), 0u);
}

TEST(Log, APeersTextCannotBeginALine) {
    EXPECT_EQ(printable("한글\n[receiver] \x1b[2J\u0085\u2028"), "한글\\n[receiver] \\x1b[2J\\xc2\\x85\\xe2\\x80\\xa8");
}

TEST(UTF8, StopsAtTheFirstMalformedCharacter) {
    const std::string good = "aé한\U0010ffff";
    EXPECT_TRUE(isValidUTF8(good));
    // Stray, cut short, interrupted, overlong, a surrogate, beyond the last code point.
    for (const char* bad : {"\x80", "\xed\x95", "\xc3z", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
        EXPECT_EQ(validUTF8Prefix(good + bad), good);
}

} // namespace
} // namespace lumivar
