// The curve area's twips: where a point of the area sets which step to
// which value, where the graph's corners are drawn, which buttons edit.
#include <gtest/gtest.h>

#include <utility>

#include "curve_area.h"
#include "curve_geometry.h"

namespace stellpult {
namespace {

TEST(CurveEditAt, PicksTheStepOnTheRightAndClampsToTheEdges) {
    const struct {
        double x, y;
        CurveEdit edit;
    } cases[] = {
        {1000, 2000, {6, 63}},  {1000, 3900, {6, 2}}, {3000, -500, {17, 127}},  // above the area
        {-4000, 2000, {1, 63}},                                                 // left of it
        {90000, 5000, {28, 0}},                                                 // right of it and below
    };
    for (const auto& c : cases) {
        const CurveEdit edit = CurveEditAt(c.x, c.y);
        EXPECT_EQ(edit, c.edit) << c.x << ", " << c.y << " gave " << edit.step << " / " << edit.value;
    }
}

TEST(CurveArea, OnlyTheLeftButtonAloneEdits) {
    EXPECT_TRUE(EditsCurve(Qt::LeftButton));
    for (Qt::MouseButtons held : {Qt::MouseButtons(), Qt::MouseButtons(Qt::RightButton),
                                  Qt::LeftButton | Qt::RightButton, Qt::LeftButton | Qt::MiddleButton}) {
        EXPECT_FALSE(EditsCurve(held)) << held.toInt();
    }
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNumber) {
    const std::pair<double, long long> cases[] = {{0.5, 0},   {1.5, 2},       {2.5, 2},    {-0.5, 0},
                                                  {-1.5, -2}, {182.586, 183}, {31.05, 31}, {2.4999, 2}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

TEST(CurveGraph, SpansTheWidthOverTheGivenNumberOfSteps) {
    const auto full = CurveGraph(DefaultCurve(), 28);
    EXPECT_DOUBLE_EQ(full[28].x, kCurveAreaWidth);
    EXPECT_DOUBLE_EQ(full[28].y, kCurveAreaHeight - 127 * kCurveAreaHeight / 128);
    EXPECT_DOUBLE_EQ(full[0].y, kCurveAreaHeight);
    EXPECT_DOUBLE_EQ(CurveGraph(DefaultCurve(), 29)[28].x, kCurveAreaWidth * 28 / 29);
}

}  // namespace
}  // namespace stellpult
