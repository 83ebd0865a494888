// "Standard Contour" reached through the frame's command: offered only while
// a map or grid window is open, run on the window in front, leaving the map
// modified with its view rendered once and the contours drawn over the grid.
#include "../open/OpenTestSupport.h"

#include "map/dialogs/contour/CDlgContour.h"
#include "map/dialogs/contour/ZrContourCommands.h"
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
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
#include <functional>

namespace {

// Answers Standard Contour with a grid and its levels, and accepts.
void AnswerContour(const QString& grid, const char* minimum, const char* maximum, const char* spacing)
{
    // Captures by value because the runner is kept after this function returns. The three level
    // texts are copied only as pointers, so pass string literals or text that lives as long as the
    // runner.
    zr::ZrModalDialog::SetRunner([=](QDialog& d) {
        auto* dlg = qobject_cast<CDlgContour*>(&d);
        // An unexpected dialog is rejected at once, so the test fails on its checks instead of
        // waiting for input.
        if (!dlg)
            return int(QDialog::Rejected);
        // The grid goes in before the levels, so the levels typed afterwards stand whatever the
        // choice of a grid puts into the fields.
        dlg->GridCombo()->setCurrentText(grid);
        dlg->MinimumEdit()->setText(QString::fromLatin1(minimum));
        dlg->MaximumEdit()->setText(QString::fromLatin1(maximum));
        dlg->SpacingEdit()->setText(QString::fromLatin1(spacing));
        dlg->accept();
        // Returns what the dialog itself decided: if accept() refuses the inputs, the result stays
        // Rejected.
        return dlg->result();
    });
}

// Gives each test a main frame and a small grid file, a cone of height 5 in the middle of a 10 by
// 10 square.
class ContourCommand : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        cone = dir.File(QStringLiteral("cone.grd"));
        // The header gives 11 by 11 nodes, x and y from 0 to 10 and values from 0 to 5, so nodes
        // lie one unit apart and a node's column and row numbers are also its coordinates.
        QByteArray text = "DSAA\n11 11\n0 10\n0 10\n0 5\n";
        // A node's value is 5 minus its distance from (5, 5), cut off at 0: the centre has 5, (5,
        // 2) has 2, and a corner, 7.07 away, has 0. The contours are therefore closed rings.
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
        // The runner is static and may hold references to locals of the test that has just ended,
        // so it is emptied before anything else is torn down.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        FrameTest::TearDown();
        // Waits last, after the base class has closed the windows, because destroying their pages
        // can start more clearing of groups.
        zr::model::CBaseGroup::WaitForClearing();
    }
    // True only if the frame knows the command and also enables it; a command nobody handles
    // counts as disabled.
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
    // Lets pending paints and renders finish; the number of renders then.
    static int SettledRenders(zr::CDlgMapView* view)
    {
        // A paint can start a render and a finished render can ask for another paint, so one wait
        // is not enough. Five rounds of events and waiting let such a chain run out before the
        // count is read.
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
    // The window takes over the document, so from here on it is reached through GetMapDoc().
    zr::CChildFrameMap* window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdStandardContour));
    zr::CMapDoc* doc = window->GetMapDoc();
    // Cleared so that the modified flag checked later can only come from the command.
    doc->SetModifiedFlag(false);
    // Renders caused by opening the window are finished and counted first, so that the command's
    // own can be told apart.
    const int before = SettledRenders(window->GetMapView());

    int dialogs = 0;
    // Captures by reference; the runner is replaced further down, while the counter and the grid
    // path are still alive.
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

    // The layer is named after the grid file without its folder and ending, so cone.grd gives
    // Contour_cone. The cast also fails if a group of that name is of another type.
    auto* layer = dynamic_cast<zr::items::CContour*>(doc->GetBasemap()->FindGroup(QStringLiteral("Contour_cone")));
    ASSERT_NE(layer, nullptr) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(layer->GetCurveCount(), 0);
    EXPECT_TRUE(doc->IsModified());
    // Adding the layer and marking the document must together cost one render; a second request
    // for a redraw would show up here as before + 2.
    EXPECT_EQ(SettledRenders(window->GetMapView()), before + 1);

    // Cancelled: nothing changes and nothing is drawn again.
    doc->SetModifiedFlag(false);
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // The command still counts as handled when its dialog is cancelled, so the return value says
    // nothing about whether contours were built.
    EXPECT_TRUE(frame->OnCommand(zr::kCmdStandardContour));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(SettledRenders(window->GetMapView()), before + 1);
}

TEST_F(ContourCommand, WithOnlyAGridWindowOpenTheGridWindowTakesTheContours)
{
    zr::InstallContourCommands(*frame);
    auto made = std::make_unique<zr::CMapDoc>();
    made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
    // The path is what ties the window to its grid: it lets the dialog offer cone.grd and read its
    // range without anything being typed.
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
        // Accepted without touching a field, so the contours below are built from the preselected
        // grid and the levels the dialog proposed.
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdStandardContour));
    EXPECT_NE(dynamic_cast<zr::items::CContour*>(
                  window->GetMapDoc()->GetBasemap()->FindGroup(QStringLiteral("Contour_cone"))),
              nullptr)
        << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
}

// Which window takes the contours when several are open: the map or grid
// window in front; with another kind of window in front, the map window
// last used.
TEST_F(ContourCommand, TheMapOrGridWindowInFrontTakesTheContours)
{
    zr::InstallContourCommands(*frame);
    // Only a grid window gets a path, so a map window starts empty and without a file.
    const auto open = [&](int kind) {
        auto made = std::make_unique<zr::CMapDoc>();
        made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        if (kind == zr::kMapFrameGrid)
            made->SetPathName(cone);
        return zr::CChildFrameMap::Create(*frame, std::move(made), kind);
    };
    // The grid is typed in by its full path, so the dialog's answer is the same in all cases and
    // only the receiving window differs.
    AnswerContour(cone, "0", "5", "1");
    const auto contoured = [](zr::CChildFrameMap* w) {
        return w->GetMapDoc()->GetBasemap()->FindGroup(QStringLiteral("Contour_cone")) != nullptr;
    };

    enum class Front { Grid, Map, Database };
    struct Case {
        const char* what;
        bool gridOpenedLast;
        Front front;
        // The opening order and the window in front vary separately. In the last row the grid
        // window is opened after the map, yet the map takes the contours, because a database in
        // front is no target and the map window is preferred.
        bool gridTakesThem;
    } const cases[] = {
        {"grid window opened after the map", true, Front::Grid, true},
        {"grid window brought back in front", false, Front::Grid, true},
        {"map window opened after the grid", false, Front::Map, false},
        {"map window brought back in front", true, Front::Map, false},
        {"a database in front", true, Front::Database, false},
    };
    // Both windows are opened anew for each row, since a contour layer left from an earlier row
    // would satisfy the check too early.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zr::CChildFrameMap* map = nullptr;
        zr::CChildFrameMap* grid = nullptr;
        if (c.gridOpenedLast) {
            map = open(zr::kMapFrameMap);
            grid = open(zr::kMapFrameGrid);
        } else {
            grid = open(zr::kMapFrameGrid);
            map = open(zr::kMapFrameMap);
        }
        ASSERT_TRUE(map && grid);
        frametest::FakeFrame* other = nullptr;
        // Added after both windows, it comes to the front without a separate activation.
        if (c.front == Front::Database)
            other = Add(zr::ZrDocKind::Database, dir.File(QStringLiteral("survey.zdb")));
        else
            Activate(c.front == Front::Grid ? static_cast<zr::ZrChildFrame*>(grid) : map);

        EXPECT_TRUE(frame->OnCommand(zr::kCmdStandardContour));
        zr::CChildFrameMap* target = c.gridTakesThem ? grid : map;
        zr::CChildFrameMap* left = c.gridTakesThem ? map : grid;
        EXPECT_TRUE(contoured(target)) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(contoured(left));
        // The layer check alone would miss a window that was touched but got no contours; its
        // modified flag must stay clear as well.
        EXPECT_FALSE(left->GetMapDoc()->IsModified());
        // The window contoured is the one in front afterwards.
        EXPECT_EQ(frame->ActiveChildFrame(), target);

        // Null in the rows without a database, where delete does nothing.
        delete other;
        // The window that took the contours is modified, so it is closed without the question
        // about saving.
        EXPECT_TRUE(map->CloseWithoutSaving());
        EXPECT_TRUE(grid->CloseWithoutSaving());
        // Windows closed through deferred deletion are destroyed here and now; otherwise they
        // could still be open when the next row looks for its target.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What the user sees after Standard Contour on a gridded page: the contour
// lines over the grid's colours, on a grid window and on a map read from its
// file with the grid placed on it, neither of them shown in a layer pane.
class ContourOverGrid : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::InstallContourCommands(*frame);
        grid = File(QStringLiteral("ramp.grd"));
        // Values rising to the east: upright contour lines across the grid.
        opentest::WriteGrid(grid, 60, 40, 500000, 4400000, 25, 25);
    }
    void TearDown() override
    {
        OpenersTest::TearDown();
        zr::model::CBaseGroup::WaitForClearing();
    }
    // The window's picture of its whole page once every render is done.
    static QImage Picture(zr::CChildFrameMap* w)
    {
        zr::CDlgMapView* view = w->GetMapView();
        view->FullPage();
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            EXPECT_TRUE(view->WaitForIdle(5000));
        }
        return view->CachedImage();
    }

    QString grid;
};

TEST_F(ContourOverGrid, TheContourLinesAreDrawnOverTheGrid)
{
    const auto gridWindow = [&]() { return zr::OpenGridAsMap(*frame, grid); };
    // Returns null as soon as a step fails; the caller asserts on the window and prints the last
    // message.
    const auto gridOnMap = [&]() -> zr::CChildFrameMap* {
        const QString mapPath = File(QStringLiteral("survey.map"));
        {
            // The document lives only in this block: it is saved and destroyed before the file is
            // opened again, so the window shows what was read from disk.
            zr::CMapDoc doc;
            doc.OnNewDocument();
            auto page = std::make_unique<zr::model::ZrBasemap>();
            const zr::model::PaperTemplateTable templates;
            const zr::model::ZrTemplate* a4 = templates.FindTemplate(QStringLiteral("Portrait A4"));
            if (!a4)
                return nullptr;
            // The page covers the grid's area: 60 columns of 25 are 1500 units from 500000, and 40
            // rows of 25 are 1000 units from 4400000.
            page->ApplyPaperTemplate(zr::model::D2DBox(500000, 501500, 4400000, 4401000), *a4, 100, 10000,
                                     QStringLiteral("m"));
            page->ViewVisible(zr::model::kViewData) = true;
            doc.SetBasemap(std::move(page));
            if (!doc.OnSaveDocument(mapPath))
                return nullptr;
        }
        if (!zr::OpenMapFile(*frame, mapPath))
            return nullptr;
        zr::CChildFrameMap* map = zr::FindMapWindowByPath(*frame, mapPath);
        if (zr::PlaceGridOnMap(*frame, grid, nullptr, CMainFrame::GetDefaultColorTable(), 0) != 1)
            return nullptr;
        return map;
    };
    const struct {
        const char* what;
        // The two lambdas have different types, so std::function is needed to keep them in one
        // table.
        std::function<zr::CChildFrameMap*()> open;
    } cases[] = {{"grid window", gridWindow}, {"map with the grid placed on it", gridOnMap}};

    // The levels run 0, 5, 10 and so on to 55. Level 0 is the lowest value, at the western edge,
    // which leaves the eleven from 5 to 55 inside the grid.
    AnswerContour(grid, "0", "59", "5");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zr::CChildFrameMap* w = c.open();
        ASSERT_NE(w, nullptr) << LastMessage().toStdString();
        const QImage before = Picture(w);
        ASSERT_FALSE(before.isNull());

        EXPECT_TRUE(frame->OnCommand(zr::kCmdStandardContour));
        ASSERT_NE(w->GetMapDoc()->GetBasemap()->FindGroup(QStringLiteral("Contour_ramp")), nullptr)
            << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
        const QImage after = Picture(w);
        // Equal sizes are required because the loop reads both pictures at the same x and y.
        ASSERT_EQ(after.size(), before.size());

        // The black lines darken the grid's colours where they cross it; the
        // grid stays seen between them. Lines hidden under the grid change
        // nothing.
        const auto brightness = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
        int darkened = 0;
        int gridKept = 0;
        int gridPixels = 0;
        int gridRows = 0;
        for (int y = 0; y < after.height(); ++y) {
            bool gridRow = false;
            for (int x = 0; x < after.width(); ++x) {
                const QRgb was = before.pixel(x, y);
                const QRgb now = after.pixel(x, y);
                // The mask drops the alpha byte. Any pixel that was not white before the contours
                // counts as grid, and white ones as empty paper.
                if ((was & 0xffffff) != 0xffffff) {
                    gridRow = true;
                    ++gridPixels;
                    gridKept += was == now;
                }
                // Darkened means below four fifths of the old brightness, kept in integers: a
                // pixel of 500 has to fall under 400. Slight shifts in colour are not taken for
                // lines.
                darkened += was != now && brightness(now) * 5 < brightness(was) * 4;
            }
            // A row counts once, however many grid pixels it has. Eleven upright lines should
            // darken about eleven pixels in each row or more; asking for over eight leaves room
            // for faint ones.
            gridRows += gridRow;
        }
        // Eleven levels cross the grid from south to north.
        EXPECT_GT(darkened, 8 * gridRows) << darkened << " darkened pixels over " << gridRows << " rows";
        // More than three quarters of the grid's pixels must be exactly unchanged, which rules out
        // contours that pass the darkness check by painting over the grid.
        EXPECT_GT(gridKept, gridPixels * 3 / 4);
        EXPECT_TRUE(w->CloseWithoutSaving());
        Settle();
    }
}

} // namespace
