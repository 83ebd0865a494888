// Drawing a polygon file on a map: the layer built from a file written the
// way other tools write it (tabs, CR LF, remarks), its feature layout per
// option, cutting to the frame, refused files leaving the page untouched,
// replacement with undo, and the command running the dialog on the map.
#include "map/dialogs/polygon/CDlgDrawFromAPolygonFile.h"
#include "map/dialogs/polygon/PolygonFileLayer.h"
#include "map/dialogs/polygon/ZrPolygonCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::polygon::DrawPolygonFileOnPage;
using zr::polygon::PolygonDrawOptions;
using zr::polygon::PolygonDrawStatus;

namespace {

// Three polygons of 4, 3 and 5 vertices; the second is marked "exclusive".
const char* const kThree = "poly 1 first\r\n"
                           "0\t0\r\n10 0\r\n  10\t\t10  \r\n0 10\r\n"
                           "\r\n"
                           "poly 2\r\nexclusive\r\n20 20\r\n30 20\r\n25 28\r\n"
                           "POLY 3 last\r\n-5 -5\r\n5 -5\r\n5 5\r\n0 8\r\n-5 5\r\n";

// Writes the bytes unchanged, so tabs and CR LF reach the reader as typed. The file is closed when
// f goes out of scope, which puts the whole text on disk before the caller gets the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// Looks the layer up afresh on every call, because drawing again or undoing swaps the group behind
// the name. Gives null while the page has no such group. The default is the name the layer gets
// when three.ply is drawn.
CBaseGroup* Layer(zr::model::ZrBasemap& page, const QString& name = QStringLiteral("PLY_three"))
{
    return page.FindGroup(name);
}

// Each test gets its own folder and its own page, so layers and history records never carry over.
// The page is declared last and so destroyed before the folder.
class DrawPolygonFile : public ::testing::Test {
protected:
    // Runs while the page still exists, since gtest calls TearDown before it destroys the fixture.
    void TearDown() override { CBaseGroup::WaitForClearing(); }
    QTemporaryDir dir;
    zr::model::ZrBasemap page;
};

} // namespace

// Draws the same file four times on one page, once per pair of options. The group count of 1 in
// every round is what shows that a redraw replaces the layer.
TEST_F(DrawPolygonFile, FeatureLayoutFollowsTheOptions)
{
    const QString path = WriteFile(dir, QStringLiteral("three.ply"), kThree);
    // The last two numbers are the expected features in the layer and the parts of feature 0. The
    // three polygons become either three features of one part or one feature of three parts.
    struct Case {
        bool polyline, one;
        int features, partsOfFirst;
    } const cases[] = {{false, false, 3, 1}, {false, true, 1, 3}, {true, false, 3, 1}, {true, true, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "polyline " << c.polyline << " one " << c.one);
        PolygonDrawOptions o;
        o.asPolyline = c.polyline;
        o.oneFeature = c.one;
        o.lineWeight = 0.4;
        // Line and fill get different colors, so a mix-up of the two would show in the checks
        // below.
        o.lineColor = 0x0000FF;
        o.fillColor = 0x00FF00;
        ASSERT_EQ(DrawPolygonFileOnPage(nullptr, page, path, o), PolygonDrawStatus::Drawn);
        EXPECT_EQ(page.GetGroupCount(), 1) << "a second drawing replaces the layer";
        CBaseGroup* g = Layer(page);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetCoordKind(), zr::model::kCoordData);
        EXPECT_EQ(g->GetViewName(), QStringLiteral("Data"));
        // The kind that was not asked for must be absent, so the counts for the polyline case read
        // 3 and 0, and for the polygon case 0 and 3.
        EXPECT_EQ(g->GetCurveCount(), c.polyline ? c.features : 0);
        EXPECT_EQ(g->GetPolygonCount(), c.polyline ? 0 : c.features);
        // Vertex counts gathered part by part across the features. Flattened this way, one feature
        // with three parts and three features with one part give the same list, so a single
        // expectation serves all four cases.
        std::vector<int> sizes;
        if (c.polyline) {
            const auto* f = g->GetCurve(0);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetPartCount(), c.partsOfFirst);
            EXPECT_EQ(f->color, 0x0000FF);
            EXPECT_DOUBLE_EQ(f->lineWidth, 0.4);
            for (int i = 0; i < g->GetCurveCount(); ++i)
                for (int k = 0; k < g->GetCurve(i)->GetPartCount(); ++k)
                    sizes.push_back(g->GetCurve(i)->GetPart(k)->GetCount());
        } else {
            const auto* f = g->GetPolygon(0);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetPartCount(), c.partsOfFirst);
            EXPECT_EQ(f->lineColor, 0x0000FF);
            EXPECT_EQ(f->fillColor, 0x00FF00);
            // The options above set no fill style, so this is the value the layer gets without
            // one.
            EXPECT_EQ(f->fillStyle, -1);
            EXPECT_DOUBLE_EQ(f->lineWidth, 0.4);
            for (int i = 0; i < g->GetPolygonCount(); ++i)
                for (int k = 0; k < g->GetPolygon(i)->GetPartCount(); ++k)
                    sizes.push_back(g->GetPolygon(i)->GetPart(k)->GetCount());
        }
        // File order, and no closing vertex added.
        EXPECT_EQ(sizes, (std::vector<int>{4, 3, 5}));
    }
}

// The two frames differ in size, so cutting to the wrong one shows. The 10 by 10 square sticks out
// of the 0 to 8 data frame but fits the 0 to 22 page frame, while the triangle from x 20 to 30
// lies outside the first and crosses the second.
TEST_F(DrawPolygonFile, CutLimitsTheLayerToTheFrameOfItsUnits)
{
    const QString path = WriteFile(dir, QStringLiteral("three.ply"), kThree);
    *page.GetMapDataRect() = D2DBox(0, 8, 0, 8);
    *page.GetPageRect() = D2DBox(0, 22, 0, 22);
    for (bool pageUnits : {false, true}) {
        SCOPED_TRACE(pageUnits ? "page units" : "data units");
        const D2DBox frame = pageUnits ? *page.GetPageRect() : *page.GetMapDataRect();
        PolygonDrawOptions o;
        o.pageUnits = pageUnits;
        o.clipToFrame = true;
        ASSERT_EQ(DrawPolygonFileOnPage(nullptr, page, path, o), PolygonDrawStatus::Drawn);
        CBaseGroup* g = Layer(page);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetCoordKind(), pageUnits ? zr::model::kCoordPageUnits : zr::model::kCoordData);
        EXPECT_EQ(g->GetViewName(), pageUnits ? QStringLiteral("Base Map") : QStringLiteral("Data"));
        // Without at least one polygon the loops below would check nothing and the test would pass
        // on an empty layer.
        ASSERT_GT(g->GetPolygonCount(), 0);
        for (int i = 0; i < g->GetPolygonCount(); ++i) {
            const auto* f = g->GetPolygon(i);
            for (int k = 0; k < f->GetPartCount(); ++k) {
                const auto* ring = f->GetPart(k);
                for (int v = 0; v < ring->GetCount(); ++v) {
                    const auto* p = ring->GetPoint(v);
                    // The small margin allows for rounding where an edge is cut at the frame.
                    EXPECT_GE(p->x, frame.xmin - 1e-9);
                    EXPECT_LE(p->x, frame.xmax + 1e-9);
                    EXPECT_GE(p->y, frame.ymin - 1e-9);
                    EXPECT_LE(p->y, frame.ymax + 1e-9);
                }
            }
        }
    }
}

// Covers a file with headers but no vertices, one with vertices but no header, and one that does
// not exist. Each has to be turned down before the page, its history or the callback is reached.
TEST_F(DrawPolygonFile, RefusedFilesLeaveThePageAsItWas)
{
    auto other = std::make_unique<CBaseGroup>();
    page.AddGroupToView(QStringLiteral("Other"), std::move(other), true);
    // Taken after the group was added, so only a record made by a refused drawing could change it.
    const int records = page.GetHistory()->GetCount();
    const struct {
        const char* name;
        QByteArray text;
        PolygonDrawStatus status;
    } cases[] = {
        {"headers.ply", "poly 1\r\nexclusive\r\npoly 2\r\n", PolygonDrawStatus::Empty},
        {"notply.ply", "0 0\n1 0\n1 1\n", PolygonDrawStatus::ReadFailed},
        {"missing.ply", QByteArray(), PolygonDrawStatus::ReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null QByteArray marks the case whose file is not written, which differs from an empty
        // text. The path then names a file that is not there.
        const QString path = c.text.isNull() ? dir.filePath(QString::fromLatin1(c.name))
                                             : WriteFile(dir, QString::fromLatin1(c.name), c.text);
        bool touched = false;
        // The last argument is a callback that must not run when the file is refused.
        EXPECT_EQ(DrawPolygonFileOnPage(nullptr, page, path, {}, [&] { touched = true; }), c.status);
        EXPECT_FALSE(touched);
        EXPECT_EQ(page.GetGroupCount(), 1);
        EXPECT_EQ(page.GetHistory()->GetCount(), records);
    }
    // Counts that do not cover the vertices exactly build nothing.
    const std::vector<Point2d> pts(3);
    // Three points are given. The counts 2 and 4 fall short and overshoot, -1 and 4 add up to 3
    // but contain a negative, and the last pair would wrap to -2 in a 32-bit sum.
    for (const std::vector<int>& counts : {std::vector<int>{2}, std::vector<int>{4}, std::vector<int>{-1, 4},
                                           std::vector<int>{2147483647, 2147483647}})
        EXPECT_EQ(zr::polygon::BuildPolygonLayer(QStringLiteral("x"), pts, counts, {}), nullptr);
}

// The first drawing takes one undo step and the replacement two, so three undos lead back to the
// empty page.
TEST_F(DrawPolygonFile, ReplacementIsUndoneStepByStep)
{
    const QString path = WriteFile(dir, QStringLiteral("three.ply"), kThree);
    ASSERT_EQ(DrawPolygonFileOnPage(nullptr, page, path, {}), PolygonDrawStatus::Drawn);
    PolygonDrawOptions lines;
    lines.asPolyline = true;
    ASSERT_EQ(DrawPolygonFileOnPage(nullptr, page, path, lines), PolygonDrawStatus::Drawn);
    ASSERT_EQ(Layer(page)->GetCurveCount(), 3);
    zr::model::ZrHtyStack* history = page.GetHistory();
    // Takes back the adding of the polyline layer. The old layer is still gone at this point,
    // hence the null.
    history->Undo();
    EXPECT_EQ(Layer(page), nullptr);
    // Takes back the removal, which returns the first layer with its three polygons.
    history->Undo();
    ASSERT_NE(Layer(page), nullptr);
    EXPECT_EQ(Layer(page)->GetPolygonCount(), 3);
    history->Undo();
    EXPECT_EQ(page.GetGroupCount(), 0);
}

namespace {

// Runs the command on a main frame with scripted messages, so that no box waits for a user.
class DrawPolygonCommand : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        // The runner captures locals of the test by reference, and these are gone by now, so it
        // has to be removed before another dialog could call it.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        FrameTest::TearDown();
        CBaseGroup::WaitForClearing();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(DrawPolygonCommand, DrawsOnTheMapAndKeepsTheDialogOpenOnABadFile)
{
    zr::InstallPolygonCommands(*frame);
    auto made = std::make_unique<zr::CMapDoc>();
    made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
    zr::CChildFrameMap* window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
    ASSERT_NE(window, nullptr);
    zr::CMapDoc* doc = window->GetMapDoc();
    // Cleared here so that the modified flag at the end can only come from the drawing.
    doc->SetModifiedFlag(false);
    const QString good = WriteFile(dir, QStringLiteral("three.ply"), kThree);
    WriteFile(dir, QStringLiteral("bad.ply"), "x y\n");

    bool refusedStayedOpen = false;
    // Stands in for the user: it works the dialog and hands back its result.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<CDlgDrawFromAPolygonFile*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        // The names typed below are bare file names, which are looked up in this folder.
        dlg->SetFolder(dir.path());
        dlg->FileEdit()->setText(QStringLiteral("bad.ply"));
        // A false return means the dialog was not accepted, so the same dialog can go on with the
        // good file.
        refusedStayedOpen = !dlg->OnOK();
        dlg->FileEdit()->setText(QStringLiteral("three.ply"));
        // The second entry puts all polygons into one feature, which the checks below see as one
        // polygon with three parts.
        dlg->SingleList()->setCurrentIndex(1);
        dlg->SetFillColor(zr::kNoColor);
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDrawPolygon));
    EXPECT_TRUE(refusedStayedOpen);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QStringLiteral("Failed to open bad.ply file!")));
    zr::model::ZrBasemap& page = *doc->GetBasemap();
    CBaseGroup* g = page.FindGroup(QStringLiteral("PLY_three"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(page.GetGroupCount(), 1);
    ASSERT_EQ(g->GetPolygonCount(), 1);
    EXPECT_EQ(g->GetPolygon(0)->GetPartCount(), 3);
    EXPECT_EQ(static_cast<std::uint32_t>(g->GetPolygon(0)->fillColor), zr::kNoColor);
    EXPECT_TRUE(doc->IsModified());
}
