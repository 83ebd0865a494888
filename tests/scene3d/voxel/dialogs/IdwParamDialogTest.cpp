// "Inverse Distance Parameter": how the five options show and come back.
#include "scene3d/voxel/dialogs/CDlgIDWParam.h"

#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

namespace {

using zr::scene3d::voxel::kVoxelNull;

// Checks how the inverse distance options become edit texts in OnInitDialog and how OnOK turns the
// texts back into values. Each test fills the dialog's members, opens it without exec(), types
// into the edits and reads the members after OK. The message script is shared by the whole
// program, so the fixture switches it on before a test and off again afterwards.
class IdwParamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
    }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }
};

TEST_F(IdwParamTest, ValuesShowTrimmedAndNoLimitShowsEmpty)
{
    struct Case {
        double value;
        const char* shown;
    };
    // kVoxelNull stands for no limit and shows as an empty edit, while 0 is a real range and shows
    // as 0. A value too small for the shown decimals also becomes 0, without a row of zeros.
    const Case cases[] = {{kVoxelNull, ""}, {250, "250"}, {12.5, "12.5"}, {0, "0"}, {0.0000001, "0"}};
    for (const Case& c : cases) {
        CDlgIDWParam d;
        d.m_xRange = c.value;
        d.m_weight = 2.0;
        d.m_searchPoints = 200;
        d.OnInitDialog();
        EXPECT_EQ(d.m_xEdit->text(), QString::fromLatin1(c.shown)) << c.value;
        EXPECT_EQ(d.m_weightEdit->text(), QStringLiteral("2"));
        EXPECT_EQ(d.m_pointsEdit->text(), QStringLiteral("200"));
    }
}

TEST_F(IdwParamTest, OkReadsRangesEmptyAsNoLimitAndTextAsAtof)
{
    struct Case {
        const char* typed;
        double stored;
    };
    // Blank text means no limit. Otherwise the leading number counts, so 12.5m gives 12.5 and abc
    // gives 0, which is not the same as no limit.
    const Case cases[] = {{"", kVoxelNull}, {"   ", kVoxelNull}, {" 250 ", 250}, {"abc", 0}, {"12.5m", 12.5}};
    for (const Case& c : cases) {
        CDlgIDWParam d;
        // The start value 99 matches no expected result, so a range that OK failed to store would
        // show.
        d.m_yRange = 99;
        d.OnInitDialog();
        d.m_yEdit->setText(QString::fromLatin1(c.typed));
        d.m_pointsEdit->setText(QStringLiteral("12"));
        d.m_weightEdit->setText(QStringLiteral("3.5"));
        ASSERT_TRUE(d.OnOK()) << c.typed;
        EXPECT_EQ(d.m_yRange, c.stored) << c.typed;
        EXPECT_EQ(d.m_searchPoints, 12);
        EXPECT_EQ(d.m_weight, 3.5);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Cleared, accepted, reopened: the limit is gone and shows empty.
    CDlgIDWParam d;
    d.m_zRange = 40;
    d.OnInitDialog();
    d.m_zEdit->clear();
    ASSERT_TRUE(d.OnOK());
    CDlgIDWParam again;
    again.m_zRange = d.m_zRange;
    again.OnInitDialog();
    EXPECT_TRUE(again.m_zEdit->text().isEmpty());
}

TEST_F(IdwParamTest, BadCountOrWeightKeepsTheDialogAndTheValues)
{
    const char* const badPoints[] = {"0", "-3", "2.5", "", "x"};
    for (const char* points : badPoints) {
        CDlgIDWParam d;
        d.m_xRange = 7;
        d.OnInitDialog();
        d.m_pointsEdit->setText(QString::fromLatin1(points));
        // This range is valid, yet m_xRange stays 7 below: nothing is stored until the count and
        // the weight have passed.
        d.m_xEdit->setText(QStringLiteral("100"));
        EXPECT_FALSE(d.OnOK()) << points;
        EXPECT_EQ(d.m_searchPoints, 200);
        EXPECT_EQ(d.m_xRange, 7);
    }
    CDlgIDWParam d;
    d.OnInitDialog();
    d.m_weightEdit->setText(QStringLiteral("0"));
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(d.m_weight, 2.0);
    EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
}

} // namespace
