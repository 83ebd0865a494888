// "Custom Slice" driven without exec(): the sections its preview computes,
// the list edited by Add, Modify and Delete, and the origin sliders.
#include "scene3d/voxel/dialogs/CDlg3DCustomPlane.h"

#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <vector>

namespace custom_slice_test {

using zr::scene3d::D3DBox;
using zr::scene3d::voxel::ComputeCustomSliceSections;
using zr::scene3d::voxel::CustomSliceParam;

TEST(CustomSliceSections, PlanesCutTheBoxWhereTheyLie)
{
    const D3DBox box(200, 100, 500, 300, 0, -100);
    struct Case {
        CustomSliceParam plane;
        int axis;        // every vertex has this coordinate ...
        double at;       // ... equal to this (axis -1: no polygon)
    };
    const Case cases[] = {
        {{0, 150, 400, -50, 0, 90}, 0, 150},  // north-south, normal along X
        {{0, 150, 400, -50, 90, 90}, 1, 400}, // east-west
        {{0, 150, 400, -30, 0, 0}, 2, -30},   // horizontal through the origin's Z
        {{0, 900, 400, -50, 0, 90}, -1, 0},   // beside the box
    };
    for (const Case& c : cases) {
        const auto s = ComputeCustomSliceSections(box, {}, c.plane);
        if (c.axis < 0) {
            EXPECT_TRUE(s.polygons.empty());
            continue;
        }
        ASSERT_EQ(s.polygons.size(), 1u);
        EXPECT_EQ(s.colors[0], 0x0000FFu);
        ASSERT_FALSE(s.polygons[0].empty());
        EXPECT_EQ(s.polygons[0].size() % 3, 0u);
        for (const auto& v : s.polygons[0])
            EXPECT_NEAR(v[std::size_t(c.axis)], c.at, 1e-3) << c.axis;
    }
    // Listed planes in green first, the current one in red last.
    const auto s = ComputeCustomSliceSections(box, {{0, 120, 400, -50, 0, 90}, {0, 180, 400, -50, 0, 90}},
                                              {0, 150, 400, -50, 0, 90});
    ASSERT_EQ(s.colors.size(), 3u);
    EXPECT_EQ(s.colors, (std::vector<std::uint32_t>{0x00FF00u, 0x00FF00u, 0x0000FFu}));
    // The cross: the dip line of a vertical north-south plane is vertical.
    EXPECT_NEAR(s.cross[0][0], 150, 1e-9);
    EXPECT_NEAR(s.cross[1][0], 150, 1e-9);
    EXPECT_NEAR(s.cross[2][1], 400 - 200, 1e-9);
    // A box without size gives no division by zero.
    const auto flat = ComputeCustomSliceSections(D3DBox(1, 1, 1, 1, 1, 1), {}, {0, 1, 1, 1, 0, 90});
    for (const auto& p : flat.polygons)
        for (const auto& v : p)
            EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]));
}

class CustomSliceDialogTest : public voxeldlg_test::VoxelDialogTest {};

TEST_F(CustomSliceDialogTest, AddModifyDeleteAndTheOpeningValues)
{
    CDlg3DCustomPlane d;
    d.Box = D3DBox(100, 0, 50, 0, 0, -40);
    d.Slices = {{7, 10, 10, -10, 30, 45}};
    d.OnInitDialog();
    // The first plane's origin on slider steps, strike 0 and dip 90.
    EXPECT_EQ(d.m_origin[0]->text(), QStringLiteral("10"));
    EXPECT_EQ(d.m_slider[0]->value(), 100);
    EXPECT_EQ(d.m_strike->text(), QStringLiteral("0"));
    EXPECT_EQ(d.m_dip->text(), QStringLiteral("90"));
    EXPECT_EQ(d.Current, 0);

    d.m_origin[0]->setText(QStringLiteral("60"));
    d.OnAdd();
    d.m_origin[0]->setText(QStringLiteral("70"));
    d.OnAdd();
    ASSERT_EQ(d.Slices.size(), 3u);
    EXPECT_EQ(d.Slices[2].x, 70.0);
    EXPECT_EQ(d.Slices[2].kind, 0);
    EXPECT_EQ(d.m_fiducial->text(), QStringLiteral("3"));

    d.OnSliceListClick(0);
    d.m_dip->setText(QStringLiteral("20"));
    d.OnModify();
    EXPECT_EQ(d.Slices[0].kind, 7);
    EXPECT_EQ(d.Slices[0].dip, 20.0);
    d.OnStrikeSpin(1);
    EXPECT_EQ(d.m_strike->text(), QStringLiteral("31"));

    // Deleting the first of three makes the last of the two remaining current.
    d.OnSliceListClick(0);
    d.OnDelete();
    EXPECT_EQ(d.Slices.size(), 2u);
    EXPECT_EQ(d.Current, 1);
    d.m_strike->setText(QStringLiteral("abc"));
    d.OnAdd();
    EXPECT_EQ(d.Slices.size(), 2u);
}

TEST_F(CustomSliceDialogTest, DisplayAllSlicesDecidesWhatThePreviewCuts)
{
    CDlg3DCustomPlane d;
    d.Box = D3DBox(100, 0, 50, 0, 0, -40);
    d.Slices = {{0, 10, 10, -10, 0, 90}, {0, 20, 10, -10, 0, 90}};
    d.OnInitDialog();
    EXPECT_EQ(d.m_preview->Sections().polygons.size(), 3u);
    d.m_displayAll->setChecked(false);
    d.OnRefreshPreview();
    ASSERT_EQ(d.m_preview->Sections().polygons.size(), 1u);
    EXPECT_EQ(d.m_preview->Sections().colors[0], 0x0000FFu);
}

} // namespace custom_slice_test
