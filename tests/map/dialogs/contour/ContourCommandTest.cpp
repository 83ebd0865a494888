// "Standard Contour" reached through the frame's command: offered only while
// a map or grid window is open, run on the map window, and leaving the map
// modified with its view rendered once.
#include "map/dialogs/contour/CDlgContour.h"
#include "map/dialogs/contour/ZrContourCommands.h"
#include "map/items/CContour.h"
#include "map/model/ZrBasemap.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "tests/app/frame/FrameTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ContourCommand : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        cone = dir.File(QStringLiteral("cone.grd"));
        QByteArray text = "DSAA\n11 11\n0 10\n0 10\n0 5\n";
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 11; ++c)
                text += QByteArray::number(std::max(0.0, 5.0 - std::hypot(c - 5.0, r - 5.0)), 'g', 12)
                        + (c == 10 ? "\n" : " ");
        QFile f(cone);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        FrameTest::TearDown();
        zr::model::CBaseGroup::WaitForClearing();
    }
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
    // Lets pending paints and renders finish; the number of renders then.
    static int SettledRenders(zr::CDlgMapView* view)
    {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            view->WaitForIdle(2000);
        }
        return view->RenderCount();
    }

    zrtest::ScratchDir dir;
    QString cone;
};

TEST_F(ContourCommand, BuildsOnTheMapWindowMarksItModifiedAndRendersOnce)
{
    zr::InstallContourCommands(*frame);
    EXPECT_FALSE(Enabled(zr::kCmdStandardContour)) << "no map window";

    auto made = std::make_unique<zr::CMapDoc>();
    made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
    zr::CChildFrameMap* window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdStandardContour));
    zr::CMapDoc* doc = window->GetMapDoc();
    doc->SetModifiedFlag(false);
    const int before = SettledRenders(window->GetMapView());

    int dialogs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        ++dialogs;
        auto* dlg = qobject_cast<CDlgContour*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        // No grid window is open: the grid is typed in.
        EXPECT_EQ(dlg->GridCombo()->count(), 0);
        dlg->GridCombo()->setCurrentText(cone);
        dlg->MinimumEdit()->setText(QStringLiteral("0"));
        dlg->MaximumEdit()->setText(QStringLiteral("5"));
        dlg->SpacingEdit()->setText(QStringLiteral("1"));
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdStandardContour));
    EXPECT_EQ(dialogs, 1);

    auto* layer = dynamic_cast<zr::items::CContour*>(doc->GetBasemap()->FindGroup(QStringLiteral("Contour_cone")));
    ASSERT_NE(layer, nullptr) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(layer->GetCurveCount(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(SettledRenders(window->GetMapView()), before + 1);

    // Cancelled: nothing changes and nothing is drawn again.
    doc->SetModifiedFlag(false);
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdStandardContour));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(SettledRenders(window->GetMapView()), before + 1);
}

TEST_F(ContourCommand, WithOnlyAGridWindowOpenTheGridWindowTakesTheContours)
{
    zr::InstallContourCommands(*frame);
    auto made = std::make_unique<zr::CMapDoc>();
    made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
    made->SetPathName(cone);
    zr::CChildFrameMap* window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameGrid);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdStandardContour));

    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<CDlgContour*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        // The open grid is offered and preselected, its range filled in.
        EXPECT_EQ(dlg->GridCombo()->currentText(), QStringLiteral("cone.grd"));
        EXPECT_EQ(dlg->MaximumEdit()->text(), QStringLiteral("5"));
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdStandardContour));
    EXPECT_NE(dynamic_cast<zr::items::CContour*>(
                  window->GetMapDoc()->GetBasemap()->FindGroup(QStringLiteral("Contour_cone"))),
              nullptr)
        << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
}

} // namespace
