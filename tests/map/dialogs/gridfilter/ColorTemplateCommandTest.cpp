// "Color Template Transformation" is offered while the map in front holds a
// legend, and its dialog lists that map's legends.
// FrameTestSupport.h builds on GoogleTest's fixture.
#include <gtest/gtest.h>

#include "map/dialogs/CDlgColorSaveAs.h"
#include "map/dialogs/gridfilter/ZrGridFilterCommands.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CLegend.h"
#include "tests/map/dialogs/open/OpenTestSupport.h"

#include <QComboBox>


namespace {

// This fixture works on real map windows, and Enabled asks the frame for a command's state. A
// false return from OnUpdateCommand counts as disabled, the same as a cleared enabled flag.
class ColorTemplateCommand : public opentest::OpenersTest {
protected:
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
};

TEST_F(ColorTemplateCommand, OfferedWithALegendInFrontAndListsTheLegends)
{
    zr::InstallGridFilterCommands(*frame);
    const QString path = SaveMap(QStringLiteral("legend.map"));
    ASSERT_TRUE(zr::OpenMapFile(*frame, path));
    zr::CChildFrameMap* w = zr::FindMapWindowByPath(*frame, path);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(Enabled(zr::kCmdColorTemplateTransformation)) << "no legend on the page";

    auto legend = std::make_unique<zr::items::CLegend>();
    legend->Colors = {0x0000FF, 0xFF0000};
    legend->Values = {1.0, 2.0};
    // The page takes ownership of the legend here, so the returned pointer is the only handle left
    // for the key lookup at the end.
    zr::model::CBaseGroup* added = Page(w)->AddGroup(std::move(legend));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdColorTemplateTransformation));

    QStringList listed;
    // The runner takes the place of the modal loop. It copies the combo texts while the dialog
    // exists and then rejects, so the test covers the listing and no transformation is accepted.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* dlg = qobject_cast<CDlgColorSaveAs*>(&d)) {
            for (int i = 0; i < dlg->LegendList()->count(); ++i)
                listed << dlg->LegendList()->itemText(i);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdColorTemplateTransformation));
    ASSERT_EQ(listed.size(), 1);
    // The entry must be the page's key for the group, not a title or a position in the list.
    EXPECT_EQ(listed.front(), Page(w)->GroupKey(added));
}

} // namespace
