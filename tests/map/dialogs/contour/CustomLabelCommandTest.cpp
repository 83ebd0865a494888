// "Custom Label" reached through the frame's command: offered only while the
// active map holds a contour layer, run on that map, leaving it labelled and
// modified; the active map view is the one of the map window in front.
#include "../open/OpenTestSupport.h"

#include "map/dialogs/contour/CDlgAddLabelFromLines.h"
#include "map/dialogs/contour/ZrContourCommands.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "tests/app/frame/FrameTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Drives the command as a user would: the frame is asked whether it is enabled, then told to run
// it, and the dialog it opens is answered by a scripted runner. The fixture builds map windows
// whose document owns a fresh basemap, and a helper makes short curves for the layers. The page is
// changed step by step, from no window to guides only to guides plus contours, with the command's
// state checked at each stage. The runner and the scripted mode outlive a single test, so TearDown
// resets both.
class CustomLabelCommand : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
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
        // True needs both answers: the frame must handle the id and must also leave the state
        // enabled. An id that nobody handles therefore counts as not offered.
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
    zr::CChildFrameMap* OpenMap()
    {
        auto made = std::make_unique<zr::CMapDoc>();
        auto page = std::make_unique<zr::model::ZrBasemap>();
        page->SetScale(0.1, 0.1);
        made->SetBasemap(std::move(page));
        return zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
    }
};

// Builds a three-point curve whose middle vertex is lifted by 0.001, so it is not quite straight:
// from (0, 0) to (3, 0) it passes through (1.5, 0.001).
std::unique_ptr<zr::model::D2CurveFeature> Line(double value, double x0, double y0, double x1, double y1)
{
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    curve->value = value;
    auto part = std::make_unique<zr::model::D2Polyline>();
    part->AddPoint(x0, y0);
    part->AddPoint((x0 + x1) / 2, (y0 + y1) / 2 + 0.001);
    part->AddPoint(x1, y1);
    curve->AddPart(std::move(part));
    return curve;
}

} // namespace

TEST_F(CustomLabelCommand, IsOfferedForAMapWithContoursAndLabelsIt)
{
    zr::InstallContourCommands(*frame);
    EXPECT_FALSE(Enabled(zr::kCmdCustomLabel)) << "no map window";
    EXPECT_EQ(zr::GetActiveMapView(*frame), nullptr);

    zr::CChildFrameMap* window = OpenMap();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(zr::GetActiveMapView(*frame), window->GetMapView());
    zr::CMapDoc* doc = window->GetMapDoc();
    zr::model::ZrBasemap& page = *doc->GetBasemap();
    auto guides = std::make_unique<zr::model::CBaseGroup>();
    guides->AddCurve(Line(0, 0, 0, 3, 0)); // crosses the contour at x 2, away from its own middle vertex
    page.AddGroupToView(QStringLiteral("Guides"), std::move(guides), false);
    EXPECT_FALSE(Enabled(zr::kCmdCustomLabel)) << "no contour layer";

    auto contour = std::make_unique<zr::items::CContour>();
    contour->AddCurve(Line(10, 2, -5, 2, 3));
    contour->SaveLabelCurves();
    page.AddGroupToView(QStringLiteral("Contour_a"), std::move(contour), true);
    EXPECT_TRUE(Enabled(zr::kCmdCustomLabel));
    // Building the page may already have marked the document, so the flag is cleared here and the
    // last check can only see a change made by the command.
    doc->SetModifiedFlag(false);

    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = qobject_cast<CDlgAddLabelFromLines*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->LineList()->currentText(), QStringLiteral("Guides"));
        dlg->SpacingEdit()->setText(QStringLiteral("0"));
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdCustomLabel));
    // The layer was moved into the page, so it is found again by name.
    auto* layer = dynamic_cast<zr::items::CContour*>(page.FindGroup(QStringLiteral("Contour_a")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetAnnoteCount(), 2);
    EXPECT_TRUE(doc->IsModified());
}
