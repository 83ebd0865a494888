// The "Load Grid" dialog driven through its handlers with scripted answers:
// Current Map, New Map (with the question before an existing map file is
// replaced), its input checks, and the folders it remembers.
#include "OpenTestSupport.h"

#include "map/dialogs/open/CDlgPlaceGridOnMap.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/dialogs/params/CDlgTemplateUnit.h"
#include "map/model/ZrGrid.h"
#include "platform/ini/ZrIni.h"

#include "map/model/MapDrawContext.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "tests/map/view/MapTestPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

using namespace zr;

namespace load_grid_dialog_tests {

using opentest::OpenersTest;

class LoadGridDialog : public OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        grid = File(QStringLiteral("mag.grd"));
        opentest::WriteGrid(grid, 40, 25);
    }
    // Runs "Load Grid" with the dialog answered by `press` (which returns
    // whether the dialog ended; when it did not, the user cancels) and the
    // map parameters accepted as proposed. True when the dialog ended with OK.
    bool RunLoadGrid(const std::function<bool(CDlgPlaceGridOnMap&)>& press)
    {
        ZrModalDialog::SetRunner([&](QDialog& d) {
            auto* params = qobject_cast<CDlgTemplateUnit*>(&d);
            EXPECT_NE(params, nullptr);
            ++paramsRuns;
            return params && params->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        ZrOpenDialog::SetRunner([&](QDialog& d) {
            auto* dlg = qobject_cast<CDlgPlaceGridOnMap*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) {
                d.reject();
                return;
            }
            dlg->GridCombo()->setEditText(QStringLiteral("mag"));
            if (!press(*dlg))
                dlg->reject();
        });
        bool ended = false;
        bool accepted = false;
        LoadGridOnMap(*frame, [&](bool ok) {
            ended = true;
            accepted = ok;
        });
        EXPECT_TRUE(ended);
        return accepted;
    }
    static int LayerCount(CChildFrameMap* w) { return Page(w) ? Page(w)->GetGroupCount() : -1; }

    QString grid;
    int paramsRuns = 0;
};

TEST_F(LoadGridDialog, NewMapMakesASecondMapWindowAroundTheGrid)
{
    const QString first = SaveMap(QStringLiteral("first.map"));
    ASSERT_TRUE(OpenMapFile(*frame, first));
    EXPECT_TRUE(RunLoadGrid([](CDlgPlaceGridOnMap& d) { return d.OnNewMap(); }));
    EXPECT_EQ(paramsRuns, 1);
    ASSERT_EQ(Windows(kMapFrameMap).size(), 2u);
    CChildFrameMap* made = FindMapWindowByPath(*frame, File(QStringLiteral("mag.map")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(frame->ActiveChildFrame(), made);
    EXPECT_TRUE(made->GetMapDoc()->IsModified());
    EXPECT_NE(Page(made)->FindGroup(QStringLiteral("mag_GRD")), nullptr) << "the grid went onto the new map";
    EXPECT_EQ(LayerCount(FindMapWindowByPath(*frame, first)), 0);
    // The page was laid out around the grid's extent.
    const model::D2DBox* range = Page(made)->GetDataRange();
    EXPECT_DOUBLE_EQ(range->xmin, 1000);
    EXPECT_DOUBLE_EQ(range->xmax, 1400);
    EXPECT_DOUBLE_EQ(range->ymax, 2250);
    EXPECT_GT(Page(made)->GetScaleDenominator(), 0);
    EXPECT_TRUE(Page(made)->IsViewShown(model::kViewData));
}

// A map of the new map's name, open or only on disk, is replaced only after
// the user agreed.
TEST_F(LoadGridDialog, NewMapAsksBeforeReplacingAMapOfThatName)
{
    struct Case {
        const char* name;
        bool open;
        QMessageBox::StandardButton answer;
        bool made;
    };
    const Case cases[] = {
        {"open, No", true, QMessageBox::No, false},
        {"open, Yes", true, QMessageBox::Yes, true},
        {"on disk, No", false, QMessageBox::No, false},
        {"on disk, Yes", false, QMessageBox::Yes, true},
    };
    const QString mapPath = File(QStringLiteral("mag.map"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CChildFrameMap* w : Windows())
            w->CloseWithoutSaving();
        Settle();
        SaveMap(QStringLiteral("mag.map"), 31415);
        const QByteArray before = opentest::ReadBytes(mapPath);
        if (c.open)
            ASSERT_TRUE(OpenMapFile(*frame, mapPath));
        ZrUiScript::ClearRecords();
        ZrUiScript::PushMessageAnswer(c.answer);
        bool stayed = false;
        EXPECT_EQ(RunLoadGrid([&](CDlgPlaceGridOnMap& d) {
                      stayed = !d.OnNewMap();
                      return !stayed;
                  }),
                  c.made);
        ASSERT_GE(Shown(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(),
                  QStringLiteral("The file %1 already exists. Do you want to overwrite it?").arg(mapPath));
        EXPECT_EQ(stayed, !c.made);
        CChildFrameMap* w = FindMapWindowByPath(*frame, mapPath);
        ASSERT_NE(w != nullptr, !c.made && !c.open);
        if (c.made) {
            EXPECT_NE(Page(w)->FindGroup(QStringLiteral("mag_GRD")), nullptr);
            EXPECT_EQ(Windows(kMapFrameMap).size(), 1u);
        } else if (c.open) {
            EXPECT_EQ(Page(w)->GetScaleDenominator(), 31415) << "the open map was left alone";
        }
        // Nothing is written before the new map is saved.
        EXPECT_EQ(opentest::ReadBytes(mapPath), before);
    }
}

TEST_F(LoadGridDialog, CurrentMapNeedsAMapAndTheInputsMustExist)
{
    // No map window: the dialog stays with its message.
    bool ended = true;
    EXPECT_FALSE(RunLoadGrid([&](CDlgPlaceGridOnMap& d) { return ended = d.OnCurrentMap(); }));
    EXPECT_FALSE(ended);
    EXPECT_EQ(LastMessage(), QStringLiteral("There is no map currently, please add a map!"));

    const QString path = SaveMap(QStringLiteral("cur.map"));
    ASSERT_TRUE(OpenMapFile(*frame, path));
    CChildFrameMap* map = FindMapWindowByPath(*frame, path);
    struct Case {
        const char* name;
        const char* grid;
        const char* tbl;  // null: the default template
        const char* message;
    };
    const Case cases[] = {
        {"missing grid", "nothere", nullptr, "The grid %1 does not exist!"},
        {"missing template", "mag", "none", "Color template %1 does not exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPlaceGridOnMap dlg(*frame);
        dlg.GridCombo()->setEditText(QLatin1String(c.grid));
        if (c.tbl)
            dlg.TemplateEdit()->setText(QLatin1String(c.tbl));
        EXPECT_FALSE(dlg.OnCurrentMap());
        const QString named = c.tbl ? CComUtil::GetFilePath(CMainFrame::GetDefaultColorTable()) + QStringLiteral("none.tbl")
                                    : File(QStringLiteral("nothere.grd"));
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message).arg(named));
    }
    EXPECT_EQ(LayerCount(map), 0);

    // Typed in capitals the name is not extended again; the layer lands.
    QFile::rename(grid, File(QStringLiteral("MAG.GRD")));
    EXPECT_TRUE(RunLoadGrid([](CDlgPlaceGridOnMap& d) {
        d.GridCombo()->setEditText(QStringLiteral("MAG.GRD"));
        return d.OnCurrentMap();
    }));
    EXPECT_NE(Page(map)->FindGroup(QStringLiteral("MAG_GRD")), nullptr);
}

TEST_F(LoadGridDialog, OpenGridsAreOfferedAndTheInputsAreRememberedForTheProject)
{
    const QString sub = File(QStringLiteral("grids"));
    QDir().mkpath(sub);
    const QString other = sub + QStringLiteral("/other.grd");
    opentest::WriteGrid(other, 5, 5);
    ASSERT_NE(OpenGridAsMap(*frame, other), nullptr);
    {
        CDlgPlaceGridOnMap dlg(*frame);
        ASSERT_EQ(dlg.GridCombo()->count(), 1);
        EXPECT_EQ(dlg.GridCombo()->currentText(), QStringLiteral("other.grd"));
        EXPECT_EQ(dlg.GridFolder(), sub + QLatin1Char('/'));
        EXPECT_EQ(dlg.TransformCombo()->currentIndex(), 1);
        dlg.TransformCombo()->setCurrentIndex(0);
        ASSERT_TRUE(dlg.CheckInputs());
        EXPECT_EQ(dlg.GridPath(), other);
    }
    // Written relative to the project folder, read back in front of it.
    const ZrIniFile ini(frame->GetMapSettingsIniPath());
    EXPECT_EQ(ini.GetString(QStringLiteral("PlaceGridOnMap"), QStringLiteral("GridDir")), QStringLiteral("grids/"));
    EXPECT_EQ(ini.GetString(QStringLiteral("PlaceGridOnMap"), QStringLiteral("RenderMode")), QStringLiteral("0"));
    for (CChildFrameMap* w : Windows())
        w->CloseWithoutSaving();
    Settle();
    CDlgPlaceGridOnMap again(*frame);
    EXPECT_EQ(again.GridCombo()->currentText(), QStringLiteral("other.grd"));
    EXPECT_EQ(again.GridFolder(), sub + QLatin1Char('/'));
    EXPECT_EQ(again.TransformCombo()->currentIndex(), 0);
}

// A name typed bare is a native grid; a grid of another kind chosen by its
// full name is taken as it is.
TEST_F(LoadGridDialog, GridOfAnotherKindIsTakenByItsFullName)
{
    const QString asc = File(QStringLiteral("dem.asc"));
    opentest::WriteText(asc, "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 5\n1 2\n3 4\n");
    CDlgPlaceGridOnMap dlg(*frame);
    dlg.GridCombo()->setEditText(QStringLiteral("dem.asc"));
    ASSERT_TRUE(dlg.CheckInputs()) << LastMessage().toStdString();
    EXPECT_EQ(dlg.GridPath(), asc);
    dlg.GridCombo()->setEditText(QStringLiteral("mag"));
    ASSERT_TRUE(dlg.CheckInputs());
    EXPECT_EQ(dlg.GridName(), QStringLiteral("mag.grd"));
}

// "Specify Location": the dialog hides, the user clicks two corners on the
// map, and the grid lands in that page rectangle of the map picked on.
class LoadGridPick : public LoadGridDialog {
protected:
    void SetUp() override
    {
        LoadGridDialog::SetUp();
        map = SavePlacedMap(QStringLiteral("pick.map"));
        ASSERT_TRUE(OpenMapFile(*frame, map));
        window = FindMapWindowByPath(*frame, map);
        ASSERT_NE(window, nullptr);
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
    }
    // Opens "Load Grid", chooses Specify Location and Current Map: the pick
    // runs and the dialog waits hidden.
    void StartPick()
    {
        ZrOpenDialog::SetRunner([this](QDialog& d) {
            dialog = qobject_cast<CDlgPlaceGridOnMap*>(&d);
            ASSERT_NE(dialog, nullptr);
            d.show();
            dialog->GridCombo()->setEditText(QStringLiteral("mag"));
            dialog->TransformCombo()->setCurrentIndex(0);
            dialog->PositionCombo()->setCurrentIndex(1);
            EXPECT_TRUE(dialog->OnCurrentMap());
        });
        ZrUiScript::ClearRecords();
        LoadGridOnMap(*frame, [this](bool ok) {
            ++ends;
            accepted = ok;
        });
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(LastMessage(), QStringLiteral("Select two points to determine the rectangle."));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(MapPickSession::Instance().Targets(view));
        EXPECT_EQ(view->PickMode(), MapPickMode::Rectangle);
    }
    void Click(QPoint p) { QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    // A map of (0..1000, 0..800) on the page rectangle (1..11, 1..9) cm.
    QString SavePlacedMap(const QString& name)
    {
        CMapDoc doc;
        doc.OnNewDocument();
        auto page = test::MakeTestPage(model::D2DBox(0, 1000, 0, 800), model::D2DBox(1, 11, 1, 9), 100, 10000);
        doc.SetBasemap(std::move(page));
        const QString path = File(name);
        EXPECT_TRUE(doc.OnSaveDocument(path)) << doc.LastError().toStdString();
        doc.OnCloseDocument();
        return path;
    }
    model::MapDrawContext* Dc() const { return Page(window)->GetDrawContext(); }

    QString map;
    CChildFrameMap* window = nullptr;
    CDlgMapView* view = nullptr;
    QPointer<CDlgPlaceGridOnMap> dialog;
    int ends = 0;
    bool accepted = false;
};

TEST_F(LoadGridPick, TwoCornersPlaceTheGridInThatPageRectangle)
{
    StartPick();
    // The second corner lies up and left of the first: click order, not sorted.
    const QPoint first(260, 220);
    const QPoint second(90, 70);
    const model::D2DPoint a = Dc()->MapToPage(Dc()->DeviceToMap(first));
    const model::D2DPoint b = Dc()->MapToPage(Dc()->DeviceToMap(second));
    Click(first);
    EXPECT_EQ(ends, 0) << "one corner does not end the pick";
    EXPECT_EQ(view->PickMode(), MapPickMode::Rectangle);
    Click(second);
    ASSERT_EQ(ends, 1);
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
    EXPECT_EQ(view->PickMode(), MapPickMode::None);
    EXPECT_TRUE(view->PickedPoints().empty());

    const model::D2DBox rect(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    ASSERT_LT(rect.xmin, rect.xmax);
    ASSERT_LT(rect.ymin, rect.ymax);
    auto* layer = dynamic_cast<model::ZrGrid*>(Page(window)->FindGroup(QStringLiteral("mag_GRD")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCoordKind(), 16) << "placed in page units";
    const model::D2DBox placed = layer->GetDataExtent();
    const model::D2DBox want = gridplace::FitGridInRect(rect, model::D2DBox(1000, 1400, 2000, 2250));
    EXPECT_NEAR(placed.xmin, want.xmin, 1e-9);
    EXPECT_NEAR(placed.xmax, want.xmax, 1e-9);
    EXPECT_NEAR(placed.ymin, want.ymin, 1e-9);
    EXPECT_NEAR(placed.ymax, want.ymax, 1e-9);
    // The fit keeps the grid inside the picked rectangle.
    EXPECT_GE(placed.xmin, rect.xmin - 1e-9);
    EXPECT_LE(placed.xmax, rect.xmax + 1e-9);
    EXPECT_LE(placed.ymax, rect.ymax + 1e-9);
}

// Esc while a toolbar of the main frame has the focus: the dialog comes back
// with what it held, the map is idle, nothing is placed; the user may pick
// again or cancel.
TEST_F(LoadGridPick, EscFromAToolbarBringsTheDialogBackWithItsInputs)
{
    StartPick();
    Click(QPoint(200, 150));
    ASSERT_EQ(view->PickedPoints().size(), 1u);
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    QToolBar* toolbar = nullptr;
    for (QToolBar* tb : frame->findChildren<QToolBar*>())
        if (tb->isVisible() && !toolbar)
            toolbar = tb;
    ASSERT_NE(toolbar, nullptr);
    toolbar->setFocus();
    QTest::keyClick(toolbar, Qt::Key_Escape);

    EXPECT_EQ(ends, 0) << "the dialog is still open";
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GridCombo()->currentText(), QStringLiteral("mag"));
    EXPECT_EQ(dialog->TransformCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog->PositionCombo()->currentIndex(), 1);
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
    EXPECT_EQ(view->PickMode(), MapPickMode::None);
    EXPECT_TRUE(view->PickedPoints().empty());
    // Clicks on the map are the map's again.
    Click(QPoint(100, 100));
    EXPECT_TRUE(view->PickedPoints().empty());

    dialog->reject();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Page(window)->GetGroupCount(), 0) << "a cancelled pick changes nothing";
}

// The map picked on goes away mid-pick: the dialog is rejected and nothing
// is placed, not even on another open map.
TEST_F(LoadGridPick, ClosingTheMapDuringThePickRejectsTheDialog)
{
    const QString other = SaveMap(QStringLiteral("other.map"));
    ASSERT_TRUE(OpenMapFile(*frame, other));
    frame->ActivateChildFrame(window);
    StartPick();
    Click(QPoint(200, 150));
    ASSERT_TRUE(window->CloseWithoutSaving());
    Settle();
    EXPECT_EQ(FindMapWindowByPath(*frame, map), nullptr);
    ASSERT_EQ(ends, 1);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
    EXPECT_FALSE(dialog && dialog->isVisible());
    CChildFrameMap* left = FindMapWindowByPath(*frame, other);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(Page(left)->GetGroupCount(), 0);
}

// The project folder is cut from a remembered folder only where it leads.
TEST(LoadGridFolders, ProjectFolderIsCutOnlyWhenItIsTheLeadingPart)
{
    const QString project = QStringLiteral("/work/proj/");
    struct Case {
        const char* folder;
        const char* stored;
    };
    const Case cases[] = {
        {"/work/proj/grids/", "grids/"},
        {"/work/proj/", ""},
        {"/data/work/proj/grids/", "/data/work/proj/grids/"},
        {"/elsewhere/", "/elsewhere/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(gridplace::FolderForSettings(QLatin1String(c.folder), project), QLatin1String(c.stored));
    }
    EXPECT_EQ(gridplace::FolderFromSettings(QStringLiteral("grids/"), project), QStringLiteral("/work/proj/grids/"));
    EXPECT_EQ(gridplace::FolderFromSettings(QStringLiteral("/data/"), project), QStringLiteral("/data/"));
    EXPECT_EQ(gridplace::WithGridSuffix(QStringLiteral("mag")), QStringLiteral("mag.grd"));
    EXPECT_EQ(gridplace::WithGridSuffix(QStringLiteral("mag.GRD")), QStringLiteral("mag.GRD"));
    EXPECT_EQ(gridplace::MapNameForGrid(QStringLiteral("mag.GRD")), QStringLiteral("mag.map"));
}

} // namespace load_grid_dialog_tests
