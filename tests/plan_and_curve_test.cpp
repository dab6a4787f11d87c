#include <gtest/gtest.h>

#include "layout_reader.h"
#include "panel_fixture.h"
#include "plan_geometry.h"

namespace stellpult {
namespace {

PlanGeometry PlanOf(const std::string& file) {
    Layout layout;
    ReadLayoutText(file, layout);
    return ComputePlanGeometry(layout);
}

TEST(PlanGeometry, SizesTheWindowFromTheGrid) {
    const PlanGeometry defaults = PlanOf("");
    EXPECT_EQ(defaults.windowWidth, 11520);
    EXPECT_EQ(defaults.windowHeight, 9000);
    EXPECT_EQ(defaults.endeLeft, 11520 - 1095);
    EXPECT_EQ(PlanOf("hoch 20\nma\xDFstab 300\n").windowHeight, 6300);
}

TEST(PlanGeometry, PlacesElementsOnTheGrid) {
    const PlanGeometry plan =
        PlanOf("weiche 1 2 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\nfreg 17 20 1\ngleis 1 2 3 4 0\n");
    EXPECT_EQ(plan.legs1[0], (TwipLine{3600, 1800, 5040, 1800}));
    EXPECT_EQ(plan.legs2[0], (TwipLine{3600, 1800, 5040, 2520}));
    EXPECT_EQ(plan.turnoutButtons[0], (TwipRect{3412.5, 1612.5, 375, 375}));
    EXPECT_EQ(plan.sections[0], (TwipLine{720, 720, 2880, 720}));
    EXPECT_EQ(plan.sectionButtons[0], (TwipRect{1612.5, 532.5, 375, 375}));
    EXPECT_EQ(plan.throttleFrames[0], (TwipPoint{7200, 360}));
    EXPECT_EQ(plan.tracks[0], (TwipLine{360, 720, 1080, 1440}));
}

TEST(PlanGeometry, LargeProductsAreNotCutTo16Bits) {
    const PlanGeometry plan = PlanOf("ma\xDFstab 1000\ngleis 0 0 255 40 0\n");
    EXPECT_EQ(plan.tracks[0].x2, 255000);
}

using CurveEditor = testing::PanelTest;

TEST_F(CurveEditor, ADragPointRaisesHigherStepsAndLowersLowerOnes) {
    panel.SetCurvePoint(6, 63);
    Curve expected = DefaultCurve();
    for (std::size_t k = 6; k <= 13; ++k) expected[k] = 63;
    EXPECT_EQ(state().curve, expected);
    EXPECT_EQ(state().curveReadout, "6 / 63");
    EXPECT_EQ(state().curveSpan, 29);

    panel.SetCurvePoint(6, 2);  // pull step 6 down to 2
    EXPECT_EQ(state().curve[6], 2);
    for (std::size_t k = 1; k <= 5; ++k) EXPECT_LE(state().curve[k], 2) << k;
    EXPECT_EQ(state().curve[7], 63);
}

TEST_F(CurveEditor, TheTopAndBottomValuesReachTheEnds) {
    panel.SetCurvePoint(20, 127);
    for (std::size_t k = 20; k <= 28; ++k) EXPECT_EQ(state().curve[k], 127) << k;
    panel.SetCurvePoint(28, 0);
    EXPECT_EQ(state().curveReadout, "28 / 0");
    EXPECT_EQ(state().curve[0], 0);
}

}  // namespace
}  // namespace stellpult
