// "New Layer" and "Label Editing" reached through the frame's commands: when
// they are offered, and that Label Editing's change on the map in front is
// drawn once.
#include <gtest/gtest.h>

#include "map/dialogs/edit/CDlgMapTextEditor.h"
#include "map/dialogs/edit/CDlgNewGroup.h"
#include "map/dialogs/edit/FeatureDialogs.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "tests/app/frame/FrameTestSupport.h" // after gtest, which it uses

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace edit_command_tests {

// Each test starts from the inherited frame and talks to the map only through command ids. Enabled
// asks the frame for a command's state, and SettledRenders turns the view's render counter into a
// number that can be compared before and after a command.
class EditCommands : public frametest::FrameTest {
protected:
    void TearDown() override
    {
        // The runner is set without any dialog object, so one left in place would go on answering
        // dialogs in later tests.
        zr::ZrModalDialog::SetRunner({});
        FrameTest::TearDown();
        zr::model::CBaseGroup::WaitForClearing();
    }
    bool Enabled(int id)
    {
        // Both halves are needed: a command that nothing handles counts as not enabled, whatever s
        // holds.
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
    static int SettledRenders(zr::CDlgMapView* view)
    {
        // Each pass runs the event loop for at least 20 ms, so a queued redraw can start before
        // the wait for idle; five passes also catch a redraw set off by an earlier one.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            view->WaitForIdle(2000);
        }
        return view->RenderCount();
    }
};

TEST_F(EditCommands, OfferedForTheMapInFrontAndLabelEditingRendersOnce)
{
    zr::edit::InstallMapEditCommands(*frame);
    EXPECT_FALSE(Enabled(zr::edit::kCmdNewLayer)) << "no map window";
    EXPECT_FALSE(Enabled(zr::edit::kCmdLabelEditing));

    auto made = std::make_unique<zr::CMapDoc>();
    auto page = std::make_unique<zr::model::ZrBasemap>();
    auto layer = std::make_unique<zr::model::CBaseGroup>();
    auto label = std::make_unique<zr::model::D2AnnoteFeature>();
    label->SetText(QStringLiteral("Well"));
    layer->AddAnnote(std::move(label));
    page->AddGroupToView(QStringLiteral("Labels"), std::move(layer), true);
    made->SetBasemap(std::move(page));
    zr::CChildFrameMap* window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
    ASSERT_NE(window, nullptr);
    // The document was moved into the window, so it has to be fetched back from there.
    zr::CMapDoc* doc = window->GetMapDoc();
    zr::model::ZrBasemap* map = doc->GetBasemap();
    EXPECT_TRUE(Enabled(zr::edit::kCmdNewLayer));
    EXPECT_FALSE(Enabled(zr::edit::kCmdLabelEditing)) << "no current layer";
    map->SetCurrentGroup(QStringLiteral("Labels"), -1);
    EXPECT_TRUE(Enabled(zr::edit::kCmdLabelEditing));

    // The baseline is taken only when the view is idle; a late first drawing would otherwise be
    // counted as the command's.
    const int before = SettledRenders(window->GetMapView());
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // The cast to a reference throws when another dialog opens, so the wrong dialog fails the
        // test.
        auto& dlg = dynamic_cast<CDlgMapTextEditor&>(d);
        dlg.OnBold();
        dlg.accept();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::edit::kCmdLabelEditing));
    // The layer is looked up by name again because the edit puts a clone in its place.
    EXPECT_EQ(map->FindGroup(QStringLiteral("Labels"))->GetAnnote(0)->font.weight, 700);
    EXPECT_EQ(map->GetHistory()->GetCount(), 1);
    // Exactly one more: a baseline of 3 must become 4, and a second redraw for the same change
    // would give 5.
    EXPECT_EQ(SettledRenders(window->GetMapView()), before + 1);

    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgNewGroup&>(d);
        dlg.ViewList()->setCurrentIndex(0);
        dlg.NameEdit()->setText(QStringLiteral("Sketch"));
        dlg.accept();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::edit::kCmdNewLayer));
    ASSERT_NE(map->FindGroup(QStringLiteral("Sketch")), nullptr);
    EXPECT_EQ(map->GetCurrentGroupName(), QStringLiteral("Sketch"));
}

} // namespace edit_command_tests
