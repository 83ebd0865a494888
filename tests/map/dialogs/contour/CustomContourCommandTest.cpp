// "Custom Contours" reached through the frame's command: offered always, run
// on the grid window that is open with that grid proposed, leaving the map
// modified after OK and untouched after Cancel.
#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/contour/CDlgContourCustom.h"
#include "map/dialogs/contour/ZrContourCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Adds scripted messages and one grid file on disk to the frame fixture. The base SetUp runs
// first, and the base TearDown only after the runner and the scripted mode have been reset.
class CustomContourCommand : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        grid = dir.File(QStringLiteral("MagSurvey.grd"));
        QByteArray text = "DSAA\n11 11\n0 10\n0 10\n0 5\n";
        // A cone of height 5 at the middle node (5, 5), falling by one per cell and floored at 0.
        // A corner is about 7.07 away and so gets 0.
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 11; ++c)
                text += QByteArray::number(std::max(0.0, 5.0 - std::hypot(c - 5.0, r - 5.0)), 'g', 12)
                        + (c == 10 ? "\n" : " ");
        QFile f(grid);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void TearDown() override
    {
        // The runners capture locals of the test body by reference. Those are gone by now, so the
        // runner must not stay installed.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        FrameTest::TearDown();
        zr::model::CBaseGroup::WaitForClearing();
    }
    // True only if the frame both knows the command and reports it enabled; a command nobody
    // handles counts as disabled.
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }

    zrtest::ScratchDir dir;
    QString grid;
};

} // namespace

// The command runs twice on the same window, first cancelled and then accepted, so the second half
// starts from a document shown to be unchanged.
TEST_F(CustomContourCommand, BuildsOnTheGridWindowOnOkAndLeavesItAloneOnCancel)
{
    zr::gridlayer::InstallCustomContourCommands(*frame);
    EXPECT_TRUE(Enabled(zr::kCmdCustomContours));

    auto made = std::make_unique<zr::CMapDoc>();
    made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
    // The document's path is the grid file, and that is the name the dialog is expected to
    // propose.
    made->SetPathName(grid);
    zr::CChildFrameMap* window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameGrid);
    ASSERT_NE(window, nullptr);
    // Ownership of the document moved into the window, so from here on it is reached through the
    // window.
    zr::CMapDoc* doc = window->GetMapDoc();
    doc->SetModifiedFlag(false);

    // Cancelled after "Automatic": nothing changes.
    int opened = 0;
    zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<CDlgContourCustom*>(&d);
        ASSERT_NE(dlg, nullptr);
        // Counting the openings shows that the dialog really ran. Without it, a command that does
        // nothing would pass the checks after Cancel.
        ++opened;
        EXPECT_EQ(dlg->GridCombo()->currentText(), QStringLiteral("MagSurvey.grd"));
        dlg->SetTemplateFolder(dir.Path(), QStringLiteral("ramp.tbl"));
        QFile t(dir.File(QStringLiteral("ramp.tbl")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("red green blue\n0 0 255\n255 0 0\n");
        // Closed by hand because the object is still in scope when OnAutomatic reads the template;
        // unflushed bytes would not be seen.
        t.close();
        ASSERT_TRUE(dlg->OnAutomatic()) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
        dlg->reject();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdCustomContours));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(doc->GetBasemap()->GetGroupCount(), 0);
    EXPECT_FALSE(doc->IsModified());

    // The template written during the first opening is still in the folder and is used again here.
    zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<CDlgContourCustom*>(&d);
        ASSERT_NE(dlg, nullptr);
        ++opened;
        dlg->SetTemplateFolder(dir.Path(), QStringLiteral("ramp.tbl"));
        ASSERT_TRUE(dlg->OnAutomatic());
        dlg->accept();
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdCustomContours));
    EXPECT_EQ(opened, 2);
    auto* layer =
        dynamic_cast<zr::items::CContour*>(doc->GetBasemap()->FindGroup(QStringLiteral("Contour_MagSurvey")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->LevelMethod, 2);
    // Nobody types a number of grades, so this is the dialog's default of 20.
    EXPECT_EQ(layer->LevelValues.size(), 20u);
    EXPECT_GT(layer->GetCurveCount(), 0);
    EXPECT_TRUE(doc->IsModified());
}
