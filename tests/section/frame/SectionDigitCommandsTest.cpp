// The section view's outline commands: "Create Polyline" and "Create
// Section Polygon" open their modeless tool as the view's one tool (a new one
// replaces it, closing it frees the view), "Save Polyline" and "Save Section
// Polygon" run their file dialogs on the view's page.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "map/model/ZrSecBasemap.h"
#include "map/pane/CViewGroupManagerTools.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSecCreateOutline.h"
#include "section/dialogs/CDlgSecSaveOutline.h"
#include "section/frame/SectionDigitCommands.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QPointer>
#include <QString>

#include <gtest/gtest.h>

namespace section_digit_commands_tests {

using namespace zr;

class SectionDigitCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        SetUpSectionFrame(sectionframetest::kA4PaperTable);
        ASSERT_FALSE(HasFatalFailure());
        InstallSectionWindows(*frame);
        InstallLayerPane(*frame);
        ASSERT_TRUE(frame->CreateToolbarsAndPanes());
        section::InstallSectionDigitCommands();

        ZrModalDialog::SetRunner([](QDialog& d) {
            d.accept();
            return d.result();
        });
        const QString path = QDir(dir.Path()).filePath(QStringLiteral("Outlines.zsec"));
        ASSERT_NE(NewSectionMapWithPageSetup(*frame, path, SecMapKind::Section), nullptr);
        CSectionGroupTools* pane = SectionPaneOf(frame->Pane(32775));
        ASSERT_NE(pane, nullptr);
        view = pane->GetActiveView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetSectionMap(), nullptr);
    }
    void TearDown() override
    {
        for (int id : {CDlgSecView::kCmdCreatePolyline, CDlgSecView::kCmdCreatePolygon, CDlgSecView::kCmdSavePolyline,
                       CDlgSecView::kCmdSavePolygon})
            CDlgSecView::SetDialogCommand(id, {});
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }

    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CDlgSecView* view = nullptr;
};

TEST_F(SectionDigitCommands, CreateCommandsOpenOneModelessToolOfTheView)
{
    for (int id : {CDlgSecView::kCmdCreatePolyline, CDlgSecView::kCmdCreatePolygon}) {
        ZrCommandState state;
        ASSERT_TRUE(view->OnUpdateCommand(id, state));
        EXPECT_TRUE(state.enabled) << id;
    }

    view->SetMouseMode(secmode::kPan);
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdCreatePolyline));
    QPointer<CDlgSecCreateOutline> lines = qobject_cast<CDlgSecCreateOutline*>(view->PlacementDialog());
    ASSERT_NE(lines, nullptr);
    EXPECT_NE(dynamic_cast<CDlgSecCreateLine*>(lines.data()), nullptr);
    EXPECT_TRUE(lines->isVisible());
    EXPECT_EQ(lines->m_pSecMap, view->GetSectionMap());
    EXPECT_EQ(view->MouseMode(), secmode::kPlain);
    EXPECT_EQ(view->EditMode(), SecEditMode::None);
    EXPECT_FALSE(view->GetSecDoc()->IsModified());

    // The polygon tool takes the polyline tool's place.
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdCreatePolygon));
    DeleteLaterNow();
    EXPECT_EQ(lines, nullptr);
    QPointer<CDlgSecCreateOutline> polygons = qobject_cast<CDlgSecCreateOutline*>(view->PlacementDialog());
    ASSERT_NE(polygons, nullptr);
    EXPECT_EQ(polygons->Kind(), section::SectionOutlineKind::Polygon);

    // Capturing puts the view in the polygon capture state; closing the tool
    // ends it and frees the view's tool slot.
    view->SetEditMode(SecEditMode::Polygon);
    polygons->reject();
    DeleteLaterNow();
    EXPECT_EQ(polygons, nullptr);
    EXPECT_EQ(view->PlacementDialog(), nullptr);
    EXPECT_EQ(view->EditMode(), SecEditMode::None);
}

TEST_F(SectionDigitCommands, SaveCommandsRunTheirFileDialogOnThePage)
{
    const struct {
        int id;
        section::SectionOutlineKind kind;
    } cases[] = {
        {CDlgSecView::kCmdSavePolyline, section::SectionOutlineKind::Polyline},
        {CDlgSecView::kCmdSavePolygon, section::SectionOutlineKind::Polygon},
    };
    for (const auto& c : cases) {
        ZrCommandState state;
        ASSERT_TRUE(view->OnUpdateCommand(c.id, state));
        EXPECT_TRUE(state.enabled);
        const CDlgSecSaveOutline* seen = nullptr;
        section::SectionOutlineKind kind{};
        model::ZrSecBasemap* page = nullptr;
        ZrModalDialog::SetRunner([&](QDialog& d) {
            if (auto* save = dynamic_cast<CDlgSecSaveOutline*>(&d)) {
                seen = save;
                kind = save->Kind();
                page = save->m_pSecMap;
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(view->OnCommand(c.id));
        ASSERT_NE(seen, nullptr) << c.id;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(page, view->GetSectionMap());
        EXPECT_FALSE(view->GetSecDoc()->IsModified());
    }
}

} // namespace section_digit_commands_tests
