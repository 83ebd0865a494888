// The section parameter dialogs driven without exec(): what OK makes from
// the controls, what an edited set shows again, the "Compute" aids and the
// inverse-distance options.
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/dialogs/CDlgPseudo3DSection.h"
#include "section/pseudo3d/dialogs/Pseudo3DSpacing.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace zr::pseudo3d;

namespace {

// Columns: 0 X, 1 Y, 2 Elev, 3..5 Depth[3], 6..8 Color[3]; lines "L10",
// "L20", "L30" of six stations 10 m apart eastwards; column c holds 10 c
// (X holds 1000, 1010, ...).
class Pseudo3DSectionDialogTest : public ::testing::Test {
protected:
    // Channels are added in a fixed order because the tests refer to them by index, for instance
    // 3, 4, 5 for Depth.
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        db.AddChannel("X", ZR_STYLE_NUMERIC);
        db.AddChannel("Y", ZR_STYLE_NUMERIC);
        db.AddChannel("Elev", ZR_STYLE_NUMERIC);
        std::vector<int> elements;
        ASSERT_TRUE(db.AddArrayChannel("Depth", 3, 0, elements));
        ASSERT_TRUE(db.AddArrayChannel("Color", 3, 0, elements));
        for (const char* number : {"10", "20", "30"}) {
            const int line = db.AddLine(6, "L", number);
            ZrLine* l = db.GetLine(line);
            for (int c = 0; c < l->GetChannelCount(); ++c) {
                // Each channel is constant down the line. Depth therefore holds 30, 40 and 50 in
                // its three elements, and Y is 10 throughout, so distance along a line comes from
                // X alone.
                std::vector<double> v(6, 10.0 * c);
                // The test for c == 0 sits in the loop condition, so the stations are written for
                // X only.
                for (int i = 0; i < 6 && c == 0; ++i)
                    v[size_t(i)] = 1000.0 + 10.0 * i;
                l->GetChannel(c)->SetChannelData(v.data(), 6);
            }
        }
        db.SetXIndex(0);
        db.SetYIndex(1);
        db.SetIndex(0);
        db.SetDbPath("/data/Lines.zdb");
    }
    void TearDown() override
    {
        // The runner is set through a static call and outlives the fixture, so it is cleared to
        // keep one test's answers out of the next.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
    }

    // The databases and the edited set are handed over before OnInitDialog, which fills the
    // controls from them. A null set opens the dialog with its defaults.
    template <class Dialog>
    std::unique_ptr<Dialog> Open(const Pseudo3DBase* edited = nullptr)
    {
        auto d = std::make_unique<Dialog>();
        d->SetOpenDatabases({&db});
        d->SetEditedSet(edited);
        d->OnInitDialog();
        return d;
    }

    ZrDataBase db;
};

TEST_F(Pseudo3DSectionDialogTest, ResistivityDepthOkMakesTheSetFromTheControls)
{
    auto d = Open<CDlgPseudo3D_CDI>();
    EXPECT_EQ(d->m_trend->currentText(), "Baseline");
    EXPECT_EQ(d->m_vertical->currentText(), "Depth");
    EXPECT_EQ(d->m_property->currentText(), "Color");
    d->m_line->setCurrentIndex(2);
    // A typed number instead of a channel name makes Y a constant: YIndex becomes -1 and the
    // number goes into YVal.
    d->m_y->setEditText("12.5");
    ASSERT_TRUE(d->OnOK());
    std::unique_ptr<Pseudo3DBase> set = d->TakeResult();
    ASSERT_NE(set, nullptr);
    auto& cdi = dynamic_cast<Pseudo3D_CDI&>(*set);
    EXPECT_EQ(cdi.SectionType, kPseudo3DCdi);
    // The expected line is taken from the entry's item data, since entry 0 is the list selection
    // and positions in the box are not line indices.
    EXPECT_EQ(cdi.Lines, std::vector<int>{d->m_line->itemData(2).toInt()});
    EXPECT_EQ(cdi.Database, &db);
    EXPECT_EQ(cdi.DBPath, "/data/Lines.zdb");
    EXPECT_EQ(cdi.XIndex, 0);
    EXPECT_EQ(cdi.YIndex, -1);
    EXPECT_DOUBLE_EQ(cdi.YVal, 12.5);
    EXPECT_EQ(cdi.LineType, 0);
    EXPECT_EQ(cdi.DepthList, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(cdi.ColorList, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(cdi.OffsetIndex, -1);
    // The range boxes were left empty, and an empty box is stored as the range constant rather
    // than as 0.
    EXPECT_EQ(cdi.ColorMax, kPseudo3DRangeMax);
    EXPECT_EQ(cdi.ColorMin, kPseudo3DRangeMin);
}

TEST_F(Pseudo3DSectionDialogTest, AnEditedSetShowsItsValuesAgain)
{
    struct Case {
        double yVal;
        int lineType;
        std::vector<int> lines;
        double colorMin;
        QString yText;
        QString trend;
        int lineEntry; // -1: the entry of the one line
        QString minText;
    };
    // The first case has one line and an unset minimum, so the box shows that line and the minimum
    // stays blank. The second has two lines, which a single entry cannot show, so entry 0 is
    // picked; its minimum of 3.0 appears as "3.00".
    const Case cases[] = {
        {12.5, 1, {1}, kPseudo3DRangeMin, "12.5", "Flight Line", -1, ""},
        {100.0, 0, {0, 2}, 3.0, "100", "Baseline", 0, "3.00"},
    };
    for (const Case& c : cases) {
        Pseudo3D_CDI edited;
        // Differs in case from the database's own path, /data/Lines.zdb.
        edited.DBPath = "/DATA/lines.zdb";
        edited.Lines = c.lines;
        edited.XIndex = 1;
        edited.YIndex = -1;
        edited.YVal = c.yVal;
        edited.LineType = c.lineType;
        edited.ColorMin = c.colorMin;
        edited.Depth = "Depth";
        edited.Color = "Color";
        edited.OffsetIndex = 1;
        auto d = Open<CDlgPseudo3D_CDI>(&edited);
        EXPECT_EQ(d->CurrentDatabase(), &db) << "the path matches ignoring case";
        EXPECT_EQ(d->m_y->currentText(), c.yText);
        EXPECT_EQ(d->m_trend->currentText(), c.trend);
        if (c.lineEntry >= 0)
            EXPECT_EQ(d->m_line->currentIndex(), c.lineEntry);
        else
            EXPECT_EQ(d->m_line->currentData().toInt(), c.lines.front());
        EXPECT_EQ(d->m_rangeMin->text(), c.minText);
        EXPECT_TRUE(d->m_rangeMax->text().isEmpty());
        // In this dialog the X box starts directly with the channels, so channel 1 is entry 1. The
        // curve dialog has an extra entry in front.
        EXPECT_EQ(d->m_x->currentIndex(), 1);
        EXPECT_EQ(d->m_topography->currentText(), "Y");
    }
}

TEST_F(Pseudo3DSectionDialogTest, APlainVerticalColumnGivesOneChannelAndDisablesArrayUnit)
{
    auto d = Open<CDlgPseudo3D_CDI>();
    d->m_vertical->setCurrentIndex(d->m_vertical->findText("Elev"));
    d->OnVerticalChange();
    // Elev is channel 2 and has no elements, so the list holds just that channel and there is no
    // array unit to choose.
    EXPECT_EQ(d->DepthList, std::vector<int>{2});
    EXPECT_FALSE(d->m_verticalUnit->isEnabled());
    d->m_vertical->setCurrentIndex(d->m_vertical->findText("Depth"));
    d->OnVerticalChange();
    EXPECT_EQ(d->DepthList.size(), 3u);
    EXPECT_TRUE(d->m_verticalUnit->isEnabled());
}

TEST_F(Pseudo3DSectionDialogTest, ListSelectionCancelledInThePickerGivesASetWithoutLines)
{
    auto d = Open<CDlgPseudo3D_CDI>();
    d->m_line->setCurrentIndex(0);
    // Entry 0 asks for the lines in a separate picker; this runner answers it with a cancel.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // Cancelling the picker does not fail OK. The caller gets a set whose line list is empty and
    // has to cope with that.
    ASSERT_TRUE(d->OnOK());
    EXPECT_TRUE(d->TakeResult()->Lines.empty());
}

TEST_F(Pseudo3DSectionDialogTest, CurveStylesAndSymbolsAreStoredAsTheirCodes)
{
    auto d = Open<CDlgPseudo3D_Line>();
    // The reference point takes entry 0, which moves the channels up by one. The default entry 1
    // is thus channel 0, as the stored XIndex of 0 confirms further down.
    EXPECT_EQ(d->m_x->itemText(0), "Reference Point");
    EXPECT_EQ(d->m_x->currentIndex(), 1);
    EXPECT_EQ(d->m_lineWeight->text(), "0.01");
    EXPECT_EQ(d->m_pointShow->currentIndex(), 0);
    EXPECT_TRUE(d->m_single->isEnabled());
    // The single and array boxes follow their radio buttons, so only one of them is enabled at a
    // time.
    EXPECT_FALSE(d->m_array->isEnabled());
    d->m_line->setCurrentIndex(1);
    ASSERT_TRUE(d->OnOK());
    auto set = d->TakeResult();
    auto& line = dynamic_cast<Pseudo3D_Line&>(*set);
    EXPECT_EQ(line.nSecLineType, -1);
    EXPECT_EQ(line.nShowPoint, 0);
    EXPECT_EQ(line.XIndex, 0);
    EXPECT_EQ(line.colorPoint, 200);
    // With a channel chosen for Y, a curve set carries this number in YVal, and YIndex tells where
    // the values come from.
    EXPECT_EQ(line.YVal, 4294967295.0);
    EXPECT_EQ(line.YIndex, 1);

    // The set just taken is altered and handed back as the edited set, so it has to stay alive
    // while the second dialog is open.
    line.nShowPoint = -1;
    line.IsArray = 1;
    line.Array = "Depth";
    auto again = Open<CDlgPseudo3D_Line>(&line);
    EXPECT_EQ(again->m_pointShow->currentText(), "Circle");
    EXPECT_EQ(again->m_lineWeight->text(), "0.01");
    EXPECT_TRUE(again->m_arrayRadio->isChecked());
    EXPECT_TRUE(again->m_array->isEnabled());
    // The set stores only the name "Depth"; the dialog looks up its element channels again in the
    // database.
    EXPECT_EQ(again->ArrayList, (std::vector<int>{3, 4, 5}));
    ASSERT_TRUE(again->OnOK());
    // Code -1 must survive being shown as "Circle" and read back, although it is not an entry's
    // position in the box.
    EXPECT_EQ(dynamic_cast<Pseudo3D_Line&>(*again->TakeResult()).nShowPoint, -1);
}

TEST_F(Pseudo3DSectionDialogTest, GridComputeShowsTheSpacingsAndStoresNothing)
{
    auto d = Open<CDlgPseudo3D_Griding>();
    EXPECT_EQ(d->m_xCount->text(), "100");
    EXPECT_EQ(d->m_method->currentText(), "Inverse-Distance");
    d->m_xCount->setText("10");
    d->OnComputeHorizontal();
    // Six stations 10 m apart make a line of 50 m, and 50 / 10 cells gives 5.
    EXPECT_EQ(d->m_xSpacing->text(), "5.000000");
    d->m_yCount->setText("4");
    d->OnComputeVertical();
    // The depth elements are 30, 40 and 50, so the range is 20 and 20 / 4 cells gives 5.
    EXPECT_EQ(d->m_ySpacing->text(), "5.000000");
    d->m_topography->setCurrentIndex(d->m_topography->findText("Elev"));
    d->OnComputeVertical();
    // Elev is 20 at each station. A constant topography shifts the depths together and leaves
    // their range at 20.
    EXPECT_EQ(d->m_ySpacing->text(), "5.000000");
    // A count that fails its check leaves the box as it was.
    d->m_xCount->setText("0");
    d->OnComputeHorizontal();
    EXPECT_EQ(d->m_xSpacing->text(), "5.000000");
    d->m_xCount->setText("10");
    // Entry 1 is a single line, so OK does not open the line picker.
    d->m_line->setCurrentIndex(1);
    ASSERT_TRUE(d->OnOK());
    auto& grid = dynamic_cast<Pseudo3D_Griding&>(*d->TakeResult());
    EXPECT_EQ(grid.XCellCount, 10);
    EXPECT_DOUBLE_EQ(grid.XRad, 5.0);
    EXPECT_EQ(grid.HeadSize, 50);
    EXPECT_EQ(grid.YVal, 0.0) << "a Y column gives 0 in a grid set";
}

TEST_F(Pseudo3DSectionDialogTest, AdvancedOptionsRoundTripAndRefuseText)
{
    auto d = Open<CDlgPseudo3D_Griding>();
    // The runner plays the user inside the options dialog and returns what exec() would have
    // returned.
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto& options = dynamic_cast<CDlgGridIDWParam&>(dialog);
        EXPECT_EQ(options.windowTitle(), "Advanced Options");
        EXPECT_EQ(options.m_xRadius->text(), "5");
        EXPECT_EQ(options.m_points->text(), "50");
        options.m_xRadius->setText("abc");
        // Text that is not a number makes OK fail, and the dialog can then be corrected and
        // confirmed, as the next lines do.
        EXPECT_FALSE(options.OnOK());
        options.m_xRadius->setText("7.5");
        options.m_points->setText("20");
        return options.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    d->OnAdvancedOptions();
    // The accepted options are copied back into the grid dialog's own fields, from which its OK
    // fills the set.
    EXPECT_DOUBLE_EQ(d->XRad, 7.5);
    EXPECT_EQ(d->HeadSize, 20);
}

// Checks the two spacing functions on hand-made columns. In the first case the valid points are
// (0, 0), (30, 40) and (30, 80), so the path is 50 + 40 = 90 long and ten cells of 9 cover it.
TEST(Pseudo3DSpacingTest, HorizontalAndVerticalSpacings)
{
    const double null = kPseudo3DNull;
    // Null rows skipped; the distance runs along the valid points.
    EXPECT_EQ(HorizontalSpacingText({0, null, 30, 30}, {0, 5, 40, 80}, 0, false, 10, 10), QString("9.000000"));
    // An empty Y column means the constant 7.0 is used, so only X counts: 20 / 4 = 5.
    EXPECT_EQ(HorizontalSpacingText({0, 10, 20}, {}, 7.0, false, 10, 4), QString("5.000000"));
    // With logarithms the first point (distance 0) has none: 10 .. 100.
    EXPECT_EQ(HorizontalSpacingText({0, 10, 100}, {}, 0, true, 10, 1), QString("1.000000"));
    // Without a single valid point there is no length, and the result is empty instead of
    // "0.000000".
    EXPECT_EQ(HorizontalSpacingText({null}, {}, 0, false, 10, 1), std::nullopt);
    // A count of 0 is refused before it can become a divisor.
    EXPECT_EQ(HorizontalSpacingText({0, 10}, {}, 0, false, 10, 0), std::nullopt);

    // Row 0 has a height and row 1 has none, so whether a channel counts depends on the row of its
    // first value.
    const std::vector<double> topo{100, null};
    // Each channel contributes its first value that is not null: 20 and 30, while the third has
    // none. The range of 10 over 2 cells gives 5; using every value, 20 to 40, would give 10.
    EXPECT_EQ(VerticalSpacingText({{null, 20}, {30, 40}, {null, null}}, nullptr, false, 10, 2), QString("5.000000"));
    // A null topography at the first value's row skips that channel.
    EXPECT_EQ(VerticalSpacingText({{null, 20}, {30, 40}, {50, 1}}, &topo, false, 10, 4), QString("5.000000"));
    // No channel has a value, so there is no range to divide.
    EXPECT_EQ(VerticalSpacingText({{null}}, nullptr, false, 10, 4), std::nullopt);
}

} // namespace
