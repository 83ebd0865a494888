// "Grid Properties" of the grid tree: the unit a system measures in, the
// grid's size and statistics, and a coordinate system assigned to a grid
// that is still there when the grid is opened again.
// FrameTestSupport.h builds on GoogleTest's fixture.
#include <gtest/gtest.h>

#include "../open/OpenTestSupport.h"

#include "app/CMainFrame.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "coords/chooser/CDlgSetProjection.h"
#include "coords/chooser/CoordSystemParam.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/CDlgGridStatistics.h"
#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/gridprops/CDlgGridProprety.h"
#include "map/frame/ZrMapWindows.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <vector>

using namespace zr;

namespace grid_props_tests {

// The number the tree's "Properties" entry sends to the frame; used both to ask for its state and
// to run it.
constexpr int kCmdGridTreeProperties = 10463;

TEST(GridPropsUnit, TheUnitFollowsTheSystemsParameters)
{
    const CUnitList units;
    struct Case {
        const char* proj4;
        QString unit;
    };
    // One row for each way a unit is found: degrees for longlat, the list's name for a to_meter
    // factor, the name given by units= as it stands, and metres when the system says nothing.
    const Case cases[] = {
        {"+proj=longlat +datum=WGS84 +no_defs", QStringLiteral("Degree")},
        {"+proj=utm +zone=50 +ellps=WGS84 +to_meter=1000 +no_defs", units.findUnitnameInProj(1000)},
        {"+proj=utm +zone=50 +ellps=WGS84 +units=us-ft +no_defs", QStringLiteral("us-ft")},
        {"+proj=utm +zone=50 +ellps=WGS84 +no_defs", QStringLiteral("m")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proj4);
        EXPECT_EQ(CDlgGridProprety::UnitName(QString::fromUtf8(c.proj4)), c.unit);
    }
    // Without this, an empty name from the list would match an empty result in the to_meter case
    // and the comparison would prove nothing.
    EXPECT_FALSE(units.findUnitnameInProj(1000).isEmpty()) << "the list names a 1000 m unit";
}

class GridPropsTest : public opentest::OpenersTest {
protected:
    // The base class comes first because the frame and the scratch files used below are its own.
    // The grid file is written anew for each test.
    void SetUp() override
    {
        OpenersTest::SetUp();
        ZrUiScript::SetScripted(true);
        gridlayer::InstallGridPropertiesCommands(*frame);
        grid = File(QStringLiteral("mag.grd"));
        WriteGridWithNulls(grid);
    }
    // Undoes SetUp in reverse: the handler goes first, then the windows are closed and given time
    // to go, and scripted mode lasts until that is done.
    void TearDown() override
    {
        SetGridPropertiesHandler({});
        for (CChildFrameMap* w : Windows())
            w->CloseWithoutSaving();
        Settle();
        ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
    }

    // 100 x 50 nodes of 10 m from (1000, 2000), the first 200 null.
    static void WriteGridWithNulls(const QString& path)
    {
        GridGeometry g;
        g.columns = 100;
        g.rows = 50;
        g.originX = 1000;
        g.originY = 2000;
        g.cellWidth = 10;
        g.cellHeight = 10;
        g.nullValue = 4294967295.0;
        std::vector<double> values(5000);
        // The first 200 of 5000 nodes are two full rows of 100. The rest hold their own index, 200
        // to 4999, which leaves 4800 valid nodes.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = i < 200 ? g.nullValue : double(i);
        QString error;
        ASSERT_TRUE(WriteNativeGrid(path, g, values, &error)) << error.toStdString();
    }

    // The dialog the tree's "Properties" opens on the grid window in front,
    // left open.
    CDlgGridProprety* OpenFromTree()
    {
        // The runner receives the dialog and merely notes it, so it is still open on return. The
        // pointer turns null if the dialog is destroyed meanwhile, and stays null if another kind
        // of dialog came up.
        QPointer<CDlgGridProprety> opened;
        ZrOpenDialog::SetRunner([&opened](QDialog& d) { opened = qobject_cast<CDlgGridProprety*>(&d); });
        EXPECT_TRUE(frame->OnCommand(kCmdGridTreeProperties));
        // The runner refers to a local variable and must be gone before this function returns.
        ZrOpenDialog::SetRunner({});
        return opened;
    }
    // A command that nobody handles counts as disabled, just like one that is handled but greyed
    // out.
    bool Enabled(int id)
    {
        ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
    static QString Text(const CDlgGridProprety& dlg, CDlgGridProprety::Field f) { return dlg.FieldEdit(f)->text(); }

    // The chooser answers with a geographic system (or is cancelled).
    static void AnswerChooser(bool accept)
    {
        // The answer stays in force after the return, until a test sets another runner or clears
        // it. It therefore holds its own copy of the choice. Any modal dialog other than the
        // chooser is cancelled.
        ZrModalDialog::SetRunner([accept](QDialog& d) {
            auto* chooser = qobject_cast<CDlgSetProjection*>(&d);
            if (!chooser || !accept)
                return int(QDialog::Rejected);
            chooser->SetSystemKind(CoordSystemParam::kGeographic);
            // If the chooser refuses the choice, this reports a cancel, so the caller sees no
            // system assigned.
            return chooser->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    QString grid;
};

TEST_F(GridPropsTest, TheTreeShowsTheGridsSizeAndStatistics)
{
    CChildFrameMap* w = OpenGridAsMap(*frame, grid);
    ASSERT_NE(w, nullptr);
    // The command works on the window in front, so the grid's window has to be made active first.
    Activate(w);
    EXPECT_TRUE(Enabled(kCmdGridTreeProperties));
    CDlgGridProprety* dlg = OpenFromTree();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::GridFile), grid);
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::Columns), QStringLiteral("100"));
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::Rows), QStringLiteral("50"));
    // Lengths and positions are shown with six decimals, the node counts as whole numbers.
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::CellX), QStringLiteral("10.000000"));
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::CellY), QStringLiteral("10.000000"));
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::LowerLeftX), QStringLiteral("1000.000000"));
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::LowerLeftY), QStringLiteral("2000.000000"));
    // A grid without a coordinate system shows the same placeholder for the name and for the unit.
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemName), QStringLiteral("*Undefined"));
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemUnit), QStringLiteral("*Undefined"));

    GridStatisticsTexts shown;
    // The texts are copied out while the statistics dialog exists; the runner then closes it with
    // Rejected, as a reader pressing Close would.
    ZrModalDialog::SetRunner([&shown](QDialog& d) {
        if (auto* stats = qobject_cast<CDlgGridStatistics*>(&d))
            shown = stats->Texts();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(dlg->OnStatistics());
    ZrModalDialog::SetRunner({});
    EXPECT_EQ(shown.path, grid);
    // 5000 nodes less the 200 nulls that WriteGridWithNulls puts first.
    EXPECT_EQ(shown.validCount, QStringLiteral("4800"));
    EXPECT_EQ(shown.invalidCount, QStringLiteral("200"));
    // 4294967295 in exponent form with six decimals, the trailing digits rounded off.
    EXPECT_EQ(shown.nullValue, QStringLiteral("4.294967e+09"));
    dlg->reject();
}

// The chosen system goes to the page, the status bar and the grid's
// property file: the grid opened again shows it. Cancel changes nothing.
TEST_F(GridPropsTest, AnAssignedSystemIsShownAgainWhenTheGridIsReopened)
{
    CChildFrameMap* w = OpenGridAsMap(*frame, grid);
    ASSERT_NE(w, nullptr);
    Activate(w);
    CDlgGridProprety* dlg = OpenFromTree();
    ASSERT_NE(dlg, nullptr);

    // Cancel is tried first, while the page has no system, so that any change it made would be
    // visible.
    AnswerChooser(false);
    EXPECT_FALSE(dlg->OnCoordinateSystem());
    EXPECT_TRUE(Page(w)->GetProj4String().isEmpty());
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemName), QStringLiteral("*Undefined"));

    AnswerChooser(true);
    ASSERT_TRUE(dlg->OnCoordinateSystem());
    ZrModalDialog::SetRunner({});
    const QString name = Page(w)->GetCoordinateSystemName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(Page(w)->GetProj4String().contains(QStringLiteral("longlat")));
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemName), name);
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemUnit), QStringLiteral("Degree"));
    EXPECT_EQ(frame->PaneText(1), QStringLiteral("Coordinate System: %1").arg(name));
    const CmImage* image = w->GetMapDoc()->GetGridImage();
    ASSERT_NE(image, nullptr);
    // The file that has to carry the system over to the next opening, as the window is closed
    // below without saving the map.
    EXPECT_TRUE(QFileInfo(image->GetPropertyPath()).isFile());
    dlg->reject();

    ASSERT_TRUE(w->CloseWithoutSaving());
    // The old window must be gone before the grid is opened again, or the second opening might
    // find the first window.
    Settle();
    CChildFrameMap* again = OpenGridAsMap(*frame, grid);
    ASSERT_NE(again, nullptr);
    Activate(again);
    dlg = OpenFromTree();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemName), name);
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemUnit), QStringLiteral("Degree"));
    dlg->reject();
}

// A window whose page holds no grid: the texts stay empty and undefined,
// "Statistics" does nothing, "Coordinate System" still sets the page's.
TEST_F(GridPropsTest, AWindowWithoutGridOnlyTakesTheSystem)
{
    const QString path = SaveMap(QStringLiteral("plain.map"));
    ASSERT_TRUE(OpenMapFile(*frame, path));
    CChildFrameMap* w = FindMapWindowByPath(*frame, path);
    ASSERT_NE(w, nullptr);
    // A guarded pointer, because the end of the test checks that the dialog has been destroyed.
    QPointer<CDlgGridProprety> dlg;
    ZrOpenDialog::SetRunner([&dlg](QDialog& d) { dlg = qobject_cast<CDlgGridProprety*>(&d); });
    ASSERT_NE(ShowGridProperties(w), nullptr);
    ZrOpenDialog::SetRunner({});
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(Text(*dlg, CDlgGridProprety::GridFile).isEmpty());
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemName), QStringLiteral("*Undefined"));
    // Counts the modal dialogs, to show that "Statistics" opens none and does not merely return
    // false.
    int shown = 0;
    ZrModalDialog::SetRunner([&shown](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(dlg->OnStatistics());
    EXPECT_EQ(shown, 0);
    AnswerChooser(true);
    EXPECT_TRUE(dlg->OnCoordinateSystem());
    ZrModalDialog::SetRunner({});
    EXPECT_TRUE(Page(w)->GetProj4String().contains(QStringLiteral("longlat")));
    EXPECT_EQ(Text(*dlg, CDlgGridProprety::SystemUnit), QStringLiteral("Degree"));
    // Closing the window closes the dialog.
    ASSERT_TRUE(w->CloseWithoutSaving());
    Settle();
    Settle();
    EXPECT_TRUE(dlg.isNull());
}

// Every label and button reads whole in both languages.
TEST(GridPropsLayout, TextsFitInBothLanguages)
{
    // When this variable names a folder, a picture of the dialog is saved there for each language;
    // otherwise nothing is written.
    const QString shots = qEnvironmentVariable("ZR_DIALOG_SHOTS");
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        CDlgGridProprety d(nullptr, nullptr);
        // Sizing and showing the dialog makes the layout give the widgets their real widths;
        // before that, comparing them with the size hints would mean nothing.
        d.adjustSize();
        d.show();
        for (QLabel* label : d.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QPushButton* button : d.findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        if (!shots.isEmpty())
            d.grab().save(QDir(shots).filePath(QStringLiteral("grid-props-%1.png").arg(language)));
        d.hide();
    }
    // The language is a global setting, so it is put back for the tests that follow.
    SetLanguage(1);
}

} // namespace grid_props_tests
