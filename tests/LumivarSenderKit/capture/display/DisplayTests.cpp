/*
 * Tests the rules for adding virtual displays, choosing their modes and mirroring, against a fake
 * desktop that can refuse, answer late or offer no virtual displays at all. A VirtualDisplay owns
 * its place on the desktop, so the tests count the displays in the list to see it come and go. The
 * fake's fields serve both as switches for its behaviour and as a record of what was asked of it.
 */
#include "LumivarSenderKit/capture/display/DisplayMirror.h"
#include "LumivarSenderKit/capture/display/VirtualDisplay.h"
#include "support/FakeDisplays.h"
#include "support/VirtualDisplayNow.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

using test::addedNow;
using test::FakeDisplays;
using test::modeSetNow;

// With hiDPI a mode is given in points at scale 2, so 2560 by 1440 is the one that matches the
// stream's 5120 by 2880 pixels. It is listed second, so simply starting in the first mode would be
// noticed.
const VirtualDisplay::Settings retina{
    .name = "Far", .streamPixels = {5120, 2880}, .hiDPI = true, .modes = {{2048, 1152}, {2560, 1440}}};

TEST(VirtualDisplay, StartsInTheStreamsSizeSwitchesOnlyWhenNeededAndGoesWithItsOwner) {
    FakeDisplays displays;
    {
        const auto display = addedNow(displays, retina);
        EXPECT_TRUE(modeSetNow(*display, {2560, 1440}));
        // This is the stream's size in pixels, which is not among the modes in points. It is
        // turned down without a switch.
        EXPECT_FALSE(modeSetNow(*display, {5120, 2880}));
        EXPECT_EQ(displays.modeSwitches, 0);

        EXPECT_TRUE(modeSetNow(*display, {2048, 1152}));
        // Bounds are in pixels: 2048 * 2 = 4096 and 1152 * 2 = 2304.
        EXPECT_EQ(display->bounds(), (Rect{1920, 0, 4096, 2304}));
        displays.refusal = "no";
        EXPECT_FALSE(modeSetNow(*display, {2560, 1440}));
        // A refused switch leaves the display in the mode that it had.
        EXPECT_EQ(display->points(), (PixelSize{2048, 1152}));
    }
    EXPECT_EQ(displays.list().size(), 1u);
}

TEST(VirtualDisplay, WithoutModesShowsTheStreamsSize) {
    FakeDisplays displays;
    // Without hiDPI points and pixels are the same, so the only mode requested is the stream's own
    // size.
    const auto display = addedNow(displays, {.name = "Bare", .streamPixels = {1280, 720}});
    EXPECT_EQ(displays.requests.back().modes, (std::vector{Size{1280, 720}}));
    EXPECT_EQ(display->points(), (PixelSize{1280, 720}));
}

TEST(VirtualDisplay, SaysWhyItCouldNotBeMade) {
    FakeDisplays displays;
    const auto failure = [&]() -> std::optional<VirtualDisplayError::Kind> {
        try {
            addedNow(displays, retina);
            return std::nullopt;
        } catch (const VirtualDisplayError& error) {
            return error.kind();
        }
    };
    displays.refusal = "no";
    EXPECT_EQ(failure(), VirtualDisplayError::Kind::create);
    // The refusal is still set, so this shows that the lack of virtual displays is reported ahead
    // of it.
    displays.offersVirtual = false;
    EXPECT_EQ(failure(), VirtualDisplayError::Kind::unavailable);
}

TEST(VirtualDisplay, ItsReasonsHoldOnEveryDesktopThatItRunsOn) {
    // Nothing above the platform layer knows which desktop refused, so a reason that sends the user to Xorg alone is
    // untrue on GNOME, where the same refusals come from Mutter.
    using Kind = VirtualDisplayError::Kind;
    // A reason passes if it names both kinds of desktop or neither. The list is written out by
    // hand, so a new kind has to be added here to be checked.
    for (const Kind kind : {Kind::create, Kind::settings, Kind::mode, Kind::unavailable}) {
        const std::string text = VirtualDisplayError(kind).what();
        const bool namesX = text.find("Xorg") != std::string::npos || text.find("X server") != std::string::npos ||
                            text.find("xorg.conf") != std::string::npos;
        EXPECT_EQ(namesX, text.find("GNOME") != std::string::npos) << text;
    }
}

TEST(VirtualDisplay, OneThatArrivesAfterItsOwnerHasGoneGoesAgain) {
    FakeDisplays displays;
    displays.addsLater = true;
    std::shared_ptr<VirtualDisplay> kept;
    bool owner = true;
    const auto add = [&] {
        VirtualDisplay::add(displays, retina, [&](std::shared_ptr<VirtualDisplay> display, const auto&) {
            if (owner) kept = std::move(display);
        });
    };
    add();
    // The display is on the desktop before its owner has heard of it, which is the gap that this
    // test is about.
    EXPECT_EQ(displays.list().size(), 2u);
    displays.finishAdding();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(displays.find(kept->displayID()));

    // The callback now leaves its pointer alone, so the last owner goes when the callback returns
    // and the display goes with it.
    owner = false;
    add();
    EXPECT_EQ(displays.list().size(), 3u);
    displays.finishAdding();
    EXPECT_EQ(displays.list().size(), 2u);
}

TEST(VirtualDisplay, PicksTheFirstFastestExactModeElseTheSharpest) {
    // All four modes show 1920 by 1080 points and differ in scale and refresh rate.
    const ModeInfo plain{.pixels = {1920, 1080}, .refreshRate = 144};
    const ModeInfo slow{.pixels = {3840, 2160}, .scale = 2, .refreshRate = 60};
    const ModeInfo fast{.pixels = {3840, 2160}, .scale = 2, .refreshRate = 120};
    const ModeInfo triple{.pixels = {5760, 3240}, .scale = 3};
    const auto pick = [](std::vector<ModeInfo> modes) { return VirtualDisplay::pickMode(modes, {1920, 1080}, true); };
    // Only scale 2 counts as exact here, so the plain mode's 144 Hz does not win. Of the two equal
    // modes at 120 Hz the earlier one, index 2, is taken.
    EXPECT_EQ(pick({triple, slow, fast, fast, plain}), 2u);
    // With no mode at scale 2 the higher scale wins.
    EXPECT_EQ(pick({plain, triple}), 1u);
    // At scale 1 this mode shows 3840 by 2160 points, which is the wrong size, so nothing is
    // picked.
    EXPECT_EQ(pick({{.pixels = {3840, 2160}}}), std::nullopt);
}

TEST(DisplayMirror, PrefersAPartnerThatMirrorsThenTheMainThenTheBuiltIn) {
    FakeDisplays displays;
    const auto external = displays.plugIn("External", {{.pixels = {800, 600}}}).id;
    const auto added = addedNow(displays, retina);
    const auto partner = [&] { return DisplayMirror::partnerDisplay(displays, added->displayID()); };
    // Puts the external display ahead of the panel, so that taking the first in the list would
    // give the wrong answer.
    std::swap(displays.displays[0], displays.displays[1]);

    // A display cannot be its own partner, so when the added one is the main display the choice
    // falls to the panel.
    displays.setMain(added->displayID());
    EXPECT_EQ(partner(), FakeDisplays::panel);
    displays.setMain(external);
    EXPECT_EQ(partner(), external);
    displays.setMirror(FakeDisplays::panel, added->displayID());
    EXPECT_EQ(partner(), FakeDisplays::panel);
    // Only the added display is left, so it has no partner.
    displays.displays.erase(displays.displays.begin(), displays.displays.begin() + 2);
    EXPECT_EQ(partner(), std::nullopt);
}

TEST(DisplayMirror, UndoesMirroringAndRemembersARefusal) {
    FakeDisplays displays;
    const auto added = addedNow(displays, retina);
    EXPECT_FALSE(DisplayMirror::unmirrorAll(displays, added->displayID()));

    // The refusal is kept in a record that belongs to the class and not to one mirror, and the
    // next configure() that succeeds clears it.
    displays.refusal = "scaling";
    EXPECT_FALSE(DisplayMirror::configure(displays, FakeDisplays::panel, added->displayID()));
    EXPECT_EQ(DisplayMirror::lastFailure(), "mirror scaling");
    EXPECT_TRUE(DisplayMirror::makeMain(displays, FakeDisplays::panel));

    displays.refusal.reset();
    EXPECT_TRUE(DisplayMirror::configure(displays, FakeDisplays::panel, added->displayID()));
    EXPECT_FALSE(DisplayMirror::lastFailure());
    { const DisplayMirror mirror(displays, FakeDisplays::panel); }
    EXPECT_FALSE(displays.main()->mirrors);

    // This is the other direction, with the added display mirroring the panel, and unmirrorAll()
    // has to undo it as well.
    displays.setMirror(added->displayID(), FakeDisplays::panel);
    EXPECT_TRUE(DisplayMirror::unmirrorAll(displays, added->displayID()));
    EXPECT_FALSE(displays.find(added->displayID())->mirrors);
}

} // namespace
} // namespace lumivar::sender
