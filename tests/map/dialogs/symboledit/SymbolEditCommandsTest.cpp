// The layer-wide symbol commands of a map window's view: offered while the
// page has a current layer (and so on the CAD toolbar while a layer is
// edited), OK restyling the current layer as one undo step with the
// document marked modified, Cancel changing nothing; and a selected
// polygon's double click in CAD editing opening the region symbol dialog.
#include <gtest/gtest.h>

#include "map/dialogs/edit/FeatureDialogs.h"
#include "map/dialogs/symboledit/CDlgLineAllEdit.h"
#include "map/dialogs/symboledit/CDlgPointAllEdit.h"
#include "map/dialogs/symboledit/CDlgRegionSymbolEdit.h"
#include "map/dialogs/symboledit/SymbolEditCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/ZrCADToolBar.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h" // after gtest, which it uses
#include "tests/map/view/MapTestPage.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <memory>

using zr::model::CBaseGroup;
using zr::model::D2PointFeature;
using zr::model::D2PolygonFeature;
using zr::symboledit::SymbolEditKind;

namespace symbol_edit_command_tests {

// Runs the symbol commands through a real map window and checks the layer, the undo history and
// the document's modified flag afterwards. The fixture builds a page with one layer, hands it to a
// document and opens a window on it; tests then send command ids or a double click to the view.
// Dialogs are caught by runners: one kind is handed back still open, the other is operated inside
// the callback while the view waits. An accepted layer-wide edit swaps in a restyled clone, so
// tests look the layer up by name instead of trusting an old pointer.
const QString kSymbolCmdLayer = QStringLiteral("Survey");

// The document takes over the page and the window takes over the document. The plain doc and view
// pointers are therefore good only while the window lives, and the window itself is watched by a
// QPointer.
class SymbolEditCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the frame used below comes from it.
        FrameTest::SetUp();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::symboledit::InstallSymbolEditViewCommands();

        // A layer of two points and a triangle on a map of 100 m to the cm.
        auto page = zr::test::MakeTestPage(zr::model::D2DBox(0, 1000, 0, 800), zr::model::D2DBox(1, 11, 1, 9), 100);
        auto layer = std::make_unique<CBaseGroup>();
        // The view name differs from the name the layer is added under; Layer() searches by the
        // latter.
        layer->SetViewName(QStringLiteral("Data"));
        for (double x : {200.0, 600.0}) {
            auto p = std::make_unique<D2PointFeature>();
            p->SetPoint(x, 400);
            // Differs from the -1 that the first symbol row gives, so both the restyling and its
            // undo are visible.
            p->symbolCode = -4;
            layer->AddPoint(std::move(p), page.get());
        }
        auto triangle = std::make_unique<D2PolygonFeature>();
        auto ring = std::make_unique<zr::model::D2Polyline>();
        // The first pair fixes the element type of the list, which lets the other corners be plain
        // braces.
        for (const auto& [x, y] : {std::pair{300.0, 200.0}, {700.0, 200.0}, {500.0, 600.0}})
            ring->AddPoint(x, y);
        triangle->AddPart(std::move(ring));
        triangle->borderStyle = -1;
        layer->AddPolygon(std::move(triangle));
        page->AddGroupToView(kSymbolCmdLayer, std::move(layer), true);
        auto made = std::make_unique<zr::CMapDoc>();
        made->SetBasemap(std::move(page));
        window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
        // A fatal failure in SetUp skips the test body but still runs TearDown, which for that
        // reason uses neither view nor doc.
        ASSERT_NE(window, nullptr);
        doc = window->GetMapDoc();
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
        // Cleared last, after building the page and window, so a modified document later on can
        // only be the work of a command.
        doc->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // The toolbar is found globally rather than through the window, so it is detached from the
        // view before the base teardown takes the window away.
        if (zr::ZrCADToolBar* bar = zr::FindCadToolBar()) {
            bar->SetFeatureEditor({});
            bar->AttachView(nullptr);
        }
        // Runners set by the tests capture local variables by reference and must not outlive them.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        for (SymbolEditKind kind : {SymbolEditKind::Points, SymbolEditKind::Lines, SymbolEditKind::Polygons})
            zr::CDlgMapView::SetGridToolCommand(zr::symboledit::SymbolEditCommandId(kind), {});
        FrameTest::TearDown();
        CBaseGroup::WaitForClearing();
    }
    zr::model::ZrBasemap* Page() const { return doc->GetBasemap(); }
    // Looks the group up on every call, because OK and Undo change which object stands under the
    // name.
    CBaseGroup* Layer() const { return Page()->FindGroup(kSymbolCmdLayer); }
    // False covers both a command the view does not handle and one it handles but disables.
    bool ViewEnables(int id) const
    {
        zr::ZrCommandState state;
        return view->OnUpdateCommand(id, state) && state.enabled;
    }
    // Runs the view command; the dialog it opens is handed back open.
    QDialog* OpenByViewCommand(int id)
    {
        // The runner only notes the dialog's address and returns, which leaves the dialog open for
        // the caller. The result stays null if the command opened nothing, so callers check it
        // first.
        QDialog* opened = nullptr;
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) { opened = &d; });
        EXPECT_TRUE(view->OnCommand(id));
        // Reset before returning, since the runner refers to the local variable above.
        zr::ZrOpenDialog::SetRunner({});
        return opened;
    }

    QPointer<zr::CChildFrameMap> window;
    zr::CMapDoc* doc = nullptr;
    zr::CDlgMapView* view = nullptr;
};

TEST_F(SymbolEditCommands, OfferedWithACurrentLayerOnTheViewAndTheCadToolbar)
{
    const int ids[] = {zr::kCadCmdPointStyles, zr::kCadCmdLineStyles, zr::kCadCmdPolygonStyles};
    for (int id : ids)
        EXPECT_FALSE(ViewEnables(id)) << id << ": no current layer";
    Page()->SetCurrentGroup(kSymbolCmdLayer, -1);
    for (int id : ids)
        EXPECT_TRUE(ViewEnables(id)) << id;

    view->BeginCadEditing();
    ASSERT_TRUE(view->IsCadEditing());
    zr::ZrCADToolBar* bar = zr::FindCadToolBar();
    ASSERT_NE(bar, nullptr);
    // The loop only judges actions it meets, so a missing one would go unnoticed without this
    // count.
    int found = 0;
    for (QAction* a : bar->actions())
        for (const char* tip : {"Point Symbol Editing", "Line Symbol Editing", "Polygon Symbol Editing"})
            if (a->toolTip() == QString::fromUtf8(tip)) {
                ++found;
                EXPECT_TRUE(a->isEnabled()) << tip;
            }
    EXPECT_EQ(found, 3);
}

TEST_F(SymbolEditCommands, OkRestylesTheCurrentLayerAsOneUndoStepCancelChangesNothing)
{
    Page()->SetCurrentGroup(kSymbolCmdLayer, -1);
    CBaseGroup* original = Layer();

    // Cancel: nothing recorded, nothing marked.
    QPointer<QDialog> cancelled = OpenByViewCommand(zr::kCadCmdPointStyles);
    // Held in a QPointer because a finished dialog may delete itself.
    ASSERT_FALSE(cancelled.isNull());
    cancelled->reject();
    EXPECT_EQ(Layer(), original);
    EXPECT_EQ(Page()->GetHistory()->GetCount(), 0);
    EXPECT_FALSE(doc->IsModified());

    auto* dlg = qobject_cast<CDlgPointAllEdit*>(OpenByViewCommand(zr::kCadCmdPointStyles));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Point Symbol Editing"));
    // Row 0 is the symbol with code -1, which both points must carry after OK.
    dlg->SymbolList()->selectRow(0);
    dlg->SizeEdit()->setText(QStringLiteral("3"));
    dlg->AngleEdit()->setText(QStringLiteral("45"));
    dlg->accept();
    // Read before any events are processed, so a deferred delete of the dialog cannot have run
    // yet.
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    EXPECT_TRUE(doc->IsModified());
    // One record in all: the accepted run added it and the cancelled one left none.
    EXPECT_EQ(Page()->GetHistory()->GetCount(), 1);
    // The view's current layer is the restyled clone standing under the name.
    ASSERT_NE(view->GetCurrentGroup(), nullptr);
    EXPECT_NE(view->GetCurrentGroup(), original);
    EXPECT_EQ(view->GetCurrentGroup(), Layer());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Layer()->GetPoint(i)->symbolCode, -1);
        EXPECT_EQ(Layer()->GetPoint(i)->size, 3.0f);
    }
    EXPECT_EQ(Layer()->GetPolygon(0)->borderStyle, -1) << "polygons untouched";

    Page()->GetHistory()->Undo();
    // The very same object returns, so the history keeps the replaced layer alive rather than
    // copying its old symbols back.
    EXPECT_EQ(Layer(), original);
    EXPECT_EQ(Layer()->GetPoint(0)->symbolCode, -4);
    EXPECT_EQ(Layer()->GetPoint(1)->symbolCode, -4);
}

TEST_F(SymbolEditCommands, ClosingTheMapWhileTheDialogIsOpenChangesNothing)
{
    Page()->SetCurrentGroup(kSymbolCmdLayer, -1);
    QPointer<QDialog> dlg = OpenByViewCommand(zr::kCadCmdPolygonStyles);
    ASSERT_FALSE(dlg.isNull());
    EXPECT_NE(qobject_cast<CDlgPolygonAllEdit*>(dlg.data()), nullptr);
    // Neither Accepted (1) nor Rejected (0), so an unchanged value would show that the dialog
    // never finished.
    int result = -1;
    QObject::connect(dlg.data(), &QDialog::finished, [&result](int r) { result = r; });
    ASSERT_TRUE(window->CloseWithoutSaving());
    // Deferred deletes wait for an event loop, which the test does not run, so they are delivered
    // by hand. The second round below catches a delete that was posted during the first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(result, int(QDialog::Rejected));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

TEST_F(SymbolEditCommands, PolygonDoubleClickInCadEditingRunsTheRegionDialog)
{
    zr::edit::InstallCadDialogs();
    Page()->SetCurrentGroup(kSymbolCmdLayer, -1);
    view->resize(480, 400);
    view->show();
    // The click position is taken from the view's layout, so the view has to be on screen and
    // finished drawing first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    view->WaitForIdle(5000);
    view->BeginCadEditing();
    ASSERT_TRUE(view->IsCadEditing());
    zr::ZrCADToolBar* bar = zr::FindCadToolBar();
    ASSERT_NE(bar, nullptr);
    bar->SetTool(zr::kCadSelect);
    D2PolygonFeature* triangle = Layer()->GetPolygon(0);
    bar->SetSelectedFeature(triangle);
    const std::optional<QRect> box = bar->SelectionRect();
    ASSERT_TRUE(box.has_value());

    QString title;
    // Installed before the double click because the dialog runs inside HandleDoubleClick. The
    // returned value stands for the user's OK or Cancel.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        title = d.windowTitle();
        auto* dlg = qobject_cast<CDlgPolygonProperty*>(&d);
        EXPECT_NE(dlg, nullptr);
        // A fatal assertion cannot be used in a lambda that returns a value, so the null case is
        // skipped by hand and the dialog then ends unaccepted.
        if (dlg) {
            // Here the list index is the style without its sign: -1 shows as index 1, and choosing
            // index 6 gives -6.
            EXPECT_EQ(dlg->BorderStyleBox()->currentIndex(), 1);
            dlg->BorderStyleBox()->setCurrentIndex(6);
            dlg->accept();
        }
        return d.result();
    });
    // The triangle's extent has its centre at (500, 400), where the triangle reaches from x 400 to
    // 600, so the click falls inside it.
    view->HandleDoubleClick(box->center(), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Regions Symbol Properties"));
    // Read through the pointer taken before the click: this dialog changes the polygon itself,
    // unlike the layer-wide commands.
    EXPECT_EQ(triangle->borderStyle, -6);
    EXPECT_EQ(bar->TemplatePolygon().borderStyle, -6) << "the next polygon's style";
    ASSERT_EQ(Page()->GetHistory()->GetCount(), 1);
    Page()->GetHistory()->Undo();
    EXPECT_EQ(Layer()->GetPolygon(0)->borderStyle, -1);
}

} // namespace symbol_edit_command_tests
