/*
 * Checks the text items of a map page: a block that turns the lines of a text file into
 * annotations, and a balloon that draws an arrow, a leader and a box with fitted text. A test
 * fills a parameter struct, hands it to the item, calls the build method and reads back the
 * annotations, curves and polygons it made. A balloon also needs a drawing context, because its
 * arrow and text sizes depend on the map scale. Later tests store and load the items, alone and on
 * a page with a legend, and check cloning, moving, scaling and conversion to page units. The last
 * message and the progress hooks are shared by the tests, so the fixture resets them.
 */
#include "map/items/CLegend.h"
#include "map/items/CTextBalloon.h"
#include "map/items/CTextBlock.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"

#include "ItemRecordTestSupport.h"
#include "TestSupport.h"

#include "platform/text/ZrText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <vector>

using namespace zr::items;
using namespace zr::items::test;
using zr::model::D2DPoint;

namespace {

// Clears the last message first, so that a message a test finds was left by its own calls. The
// item classes are registered here because the page and clone tests need them.
class TextItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMapItemGroupTypes();
        ClearLastMessage();
    }
    void TearDown() override
    {
        // Puts empty hooks in place of those a test has set. Otherwise the cancelling hook of one
        // test could stop a build in the next.
        SetProgressHooks({});
        zr::model::CBaseGroup::WaitForClearing();
    }
    // Returns the full path of the written file. The QFile is local, so it is flushed and closed
    // on return, before the caller's build opens the same file.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.File(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    zrtest::ScratchDir dir;
};

// X and Y are page centimetres, while the height and line spacing are millimetres: a spacing of
// 5.0 moves the next line by 0.5, as the placement test checks.
TextBlockParam blockParam(const QString& path)
{
    TextBlockParam p;
    p.FileFullName = path;
    p.Font = QStringLiteral("Courier New");
    p.Height = 3.0;
    p.LineSpacing = 5.0;
    p.X = 2.0;
    p.Y = 3.0;
    return p;
}

// In map units the box runs from its corner (200, 50) to (300, 60), and the arrow points at (100,
// 0). ArrowSize and ArrowThickness are millimetres on the page. Many expected values below are
// worked out from these numbers, so a change here reaches into several tests.
TextBalloonParam balloonParam()
{
    TextBalloonParam p;
    p.Text = QStringLiteral("Anomaly A");
    p.BoxX = 200.0;
    p.BoxY = 50.0;
    p.TargetX = 100.0;
    p.TargetY = 0.0;
    p.Width = 100.0;
    p.Height = 10.0;
    p.Font = QStringLiteral("Arial");
    p.ArrowSize = 2.5;
    p.ArrowThickness = 0.3;
    return p;
}

// A context of `scale` map units per page centimetre at 96 dots per inch.
struct ScaledContext {
    explicit ScaledContext(double scale) : sx(scale), sy(scale)
    {
        // The context is given the addresses of sx and sy, not their values. Both are declared
        // before ctx and so are destroyed after it, which keeps the addresses good for the
        // context's whole life.
        ctx.SetScalePointers(&sx, &sy);
        ctx.SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
    }
    double sx;
    double sy;
    zr::model::MapDrawContext ctx;
};

// Collects the annotation texts in their order, so one comparison checks their number, order and
// content.
std::vector<QString> texts(const zr::model::CBaseGroup& g)
{
    std::vector<QString> out;
    for (int i = 0; i < g.GetAnnoteCount(); ++i)
        out.push_back(g.GetAnnote(i)->GetText());
    return out;
}

} // namespace

TEST(TextBlockLines, SplitAsATextModeReadOfTheFile)
{
    struct Case {
        QByteArray bytes;
        std::vector<QByteArray> lines;
    };
    // A line keeps its newline, and CR LF becomes a single LF. A closing newline starts no further
    // line, but empty input still gives one empty line. A byte 0xFF ends the text, so the fifth
    // row keeps only "Ab". Its literal is written in two pieces because c and d are hex digits and
    // would otherwise become part of the escape.
    const Case cases[] = {
        {"A\nB", {"A\n", "B"}},
        {"A\nB\n", {"A\n", "B\n"}},
        {"", {""}},
        {"A\r\nB\r\n", {"A\n", "B\n"}},
        {QByteArray("Ab\xFF" "cd\nE", 7), {"Ab"}},
        {QByteArray("\xFF" "A", 2), {""}},
        {"\n\n", {"\n", "\n"}},
    };
    // The bound of 100 plays no part in these short rows. In the check after the loop a bound of 2
    // on four lines gives 3, so a caller can tell a file over the bound from one that just fills
    // it.
    for (const Case& k : cases)
        EXPECT_EQ(SplitTextBlockLines(k.bytes, 100), k.lines) << k.bytes.toHex().constData();
    // One line past the bound is split off, no more.
    EXPECT_EQ(SplitTextBlockLines("a\nb\nc\nd\n", 2).size(), 3u);
}

// The file mixes a CR LF line, a line of GBK bytes ending in LF, and a last line without a
// newline. The annotations must hold Unicode text, with the CR gone and the newlines kept.
TEST_F(TextItems, TextBlockPlacesOneAnnotationALineSpacingBelowTheOther)
{
    const QString path =
        writeFile("notes.txt", "Survey 2024\r\n" + zr::UnicodeToGbk(QStringLiteral("测线 12")) + "\nEnd");
    struct Case {
        int justification;
        int anchor;
    };
    // Justifications 0, 1 and 2 map to anchors 7, 0 and 1. A value outside that range, here 5, is
    // treated like 0.
    for (const Case& k : {Case{0, 7}, Case{1, 0}, Case{2, 1}, Case{5, 7}}) {
        CTextBlock block;
        TextBlockParam p = blockParam(path);
        p.Justification = k.justification;
        block.SetTextParam(p);
        ASSERT_TRUE(block.BuildTextBlock());
        EXPECT_EQ(texts(block), (std::vector<QString>{"Survey 2024\n", QStringLiteral("测线 12\n"), "End"}));
        for (int i = 0; i < 3; ++i) {
            const auto* a = block.GetAnnote(i);
            EXPECT_EQ(a->anchor, k.anchor) << k.justification;
            EXPECT_DOUBLE_EQ(a->x, 2.0);
            // The spacing of 5 mm is 0.5 cm, so the three lines stand at 3.0, 3.5 and 4.0.
            EXPECT_DOUBLE_EQ(a->y, 3.0 + 0.5 * i);
            EXPECT_DOUBLE_EQ(a->size, 3.0);
            EXPECT_EQ(a->GetFaceName(), "Courier New");
            EXPECT_TRUE(a->pageUnits);
        }
    }
    // An empty file is no error: the build succeeds with one annotation without text, matching the
    // single empty line that the splitter returns.
    CTextBlock empty;
    empty.SetTextParam(blockParam(writeFile("empty.txt", "")));
    ASSERT_TRUE(empty.BuildTextBlock());
    EXPECT_EQ(texts(empty), std::vector<QString>{QString()});
}

// A block first gets two good lines and then a file it must refuse. The build has to return false,
// leave a message and keep the old lines, so it may clear them only once the new file has been
// read and checked.
TEST_F(TextItems, TextBlockRefusesMissingOversizedAndLongFilesAndKeepsItsLines)
{
    const QString good = writeFile("good.txt", "one\ntwo\n");
    QByteArray manyLines;
    // The loop includes kMaxLines itself and so writes one line more than allowed. The oversized
    // file below is likewise a single byte over its limit.
    for (int i = 0; i <= CTextBlock::kMaxLines; ++i)
        manyLines += "x\n";
    struct Case {
        const char* what;
        QString path;
        const char* message;
    };
    const Case cases[] = {
        {"missing", dir.File("absent.txt"), "Failed to open file"},
        {"no path", QString(), "Failed to open file"},
        {"too large", writeFile("large.txt", QByteArray(CTextBlock::kMaxFileBytes + 1, 'a')), "too large"},
        {"too many lines", writeFile("lines.txt", manyLines), "lines"},
    };
    for (const Case& k : cases) {
        CTextBlock block;
        block.SetTextParam(blockParam(good));
        ASSERT_TRUE(block.BuildTextBlock());
        // Cleared between the two builds, so the message checked below can only come from the
        // failing one.
        ClearLastMessage();
        block.SetTextParam(blockParam(k.path));
        EXPECT_FALSE(block.BuildTextBlock()) << k.what;
        EXPECT_TRUE(LastMessage().contains(QLatin1String(k.message))) << k.what << ": " << LastMessage().toStdString();
        EXPECT_EQ(texts(block), (std::vector<QString>{"one\n", "two\n"})) << k.what;
    }
}

TEST_F(TextItems, CancellingTheTextBlockKeepsTheLinesAddedSoFar)
{
    ProgressHooks hooks;
    // Returning false cancels. The steps count from 0, so i == 2 stops before the third line is
    // added and leaves "a" and "b". The test on n limits the cancelling to a run of three steps,
    // the number of lines in this file.
    hooks.step = [](int i, int n) { return !(n == 3 && i == 2); };
    SetProgressHooks(hooks);
    CTextBlock block;
    block.SetTextParam(blockParam(writeFile("three.txt", "a\nb\nc")));
    EXPECT_FALSE(block.BuildTextBlock());
    EXPECT_EQ(texts(block), (std::vector<QString>{"a\n", "b\n"}));
}

// The ratio is the text's width over its height, and the result is the smaller of the box height
// and the box width divided by the ratio. For a box of 100 by 10, ratio 4 allows 25, so the height
// 10 wins; ratio 20 allows only 5. Signs of the box sides are ignored. A zero side, an infinite
// width, or a ratio that is zero or not a number gives 0.
TEST(TextBalloonFit, TheBoxHeightOrItsWidthLimitsTheText)
{
    struct Case {
        double w, h, ratio, expected;
    };
    const Case cases[] = {
        {100, 10, 4, 10},  {100, 10, 20, 5}, {-100, 10, 20, 5}, {100, -10, 4, 10},
        {0, 10, 4, 0},     {100, 0, 4, 0},   {100, 10, 0, 0},   {100, 10, NAN, 0},
        {INFINITY, 10, 4, 0},
    };
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(BalloonFitHeight(k.w, k.h, k.ratio), k.expected) << k.w << " " << k.h << " " << k.ratio;
}

TEST_F(TextItems, BalloonDrawsHeadLeaderAndBox)
{
    ScaledContext sc(2.0);
    struct Case {
        int arrowType;
        int polygons;
        int curves;
    };
    // Type 0 draws its head as a polygon, type 1 as an open curve and type 7 draws none. The
    // leader and the box always add two curves, which makes the curve counts 2, 3 and 2.
    for (const Case& k : {Case{0, 1, 2}, Case{1, 0, 3}, Case{7, 0, 2}}) {
        CTextBalloon balloon;
        TextBalloonParam p = balloonParam();
        p.TargetX = 0.0;
        p.TargetY = 50.0; // the leader runs along +x from the target to the box
        p.ArrowType = k.arrowType;
        balloon.SetBalloonParam(p);
        ASSERT_TRUE(balloon.BuildTextBalloon(sc.ctx));
        ASSERT_EQ(balloon.GetPolygonCount(), k.polygons) << k.arrowType;
        ASSERT_EQ(balloon.GetCurveCount(), k.curves) << k.arrowType;
        if (k.arrowType <= 1) {
            // The head has three points in either form: a barb, the tip on the target, and the
            // other barb. Only the container differs, a polygon for type 0 and a curve for type 1.
            const zr::model::D2Polyline* head = k.arrowType == 0 ? balloon.GetPolygon(0)->GetPart(0)
                                                                 : balloon.GetCurve(0)->GetPart(0);
            // Barbs 0.5 map units (2 units/cm x 2.5 mm) long, 15 degrees off the leader.
            const double c = 0.5 * std::cos(std::numbers::pi / 12.0);
            const double s = 0.5 * std::sin(std::numbers::pi / 12.0);
            ASSERT_EQ(head->GetCount(), 3);
            // With the tip at (0, 50), c is about 0.483 and s about 0.129, so the barbs lie near
            // (0.483, 50.129) and (0.483, 49.871). They come from trigonometry and get a
            // tolerance, while the tip is the target itself and must match exactly.
            EXPECT_NEAR(head->GetPoint(0)->x, c, 1e-12);
            EXPECT_NEAR(head->GetPoint(0)->y, 50.0 + s, 1e-12);
            EXPECT_DOUBLE_EQ(head->GetPoint(1)->x, 0.0);
            EXPECT_NEAR(head->GetPoint(2)->y, 50.0 - s, 1e-12);
        }
        // An open head is stored as the first curve and moves the leader to index 1 and the box to
        // index 2. Otherwise these are curves 0 and 1.
        const int first = k.arrowType == 1 ? 1 : 0;
        const auto* leader = balloon.GetCurve(first)->GetPart(0);
        EXPECT_DOUBLE_EQ(leader->GetPoint(1)->x, 200.0);
        EXPECT_DOUBLE_EQ(balloon.GetCurve(first)->lineWidth, 0.3);
        const auto* box = balloon.GetCurve(first + 1)->GetPart(0);
        // Five points, because the outline returns to its first corner to close. From (200, 50) it
        // goes first to y 60 and then to x 300, so the order of the corners is checked too.
        ASSERT_EQ(box->GetCount(), 5);
        EXPECT_DOUBLE_EQ(box->GetPoint(1)->y, 60.0);
        EXPECT_DOUBLE_EQ(box->GetPoint(2)->x, 300.0);
    }
}

TEST_F(TextItems, BalloonTextFillsTheBoxHeightOrWidth)
{
    ScaledContext sc(2.0);
    // A box far wider than the text: the height 10 limits, 10 / 2 cm = 50 mm.
    CTextBalloon wide;
    TextBalloonParam p = balloonParam();
    p.Width = 1000.0;
    wide.SetBalloonParam(p);
    wide.BuildTextBalloon(sc.ctx);
    ASSERT_EQ(wide.GetAnnoteCount(), 1);
    // The 10 map units are 5 cm at 2 units per centimetre, thus 50 mm, and the text is made 0.1 mm
    // smaller than the fitted height.
    EXPECT_DOUBLE_EQ(wide.GetAnnote(0)->size, 50.0 - 0.1);
    EXPECT_EQ(wide.GetAnnote(0)->GetFaceName(), "Arial");

    // A narrow box: the width limits, and the text drawn at that size is as
    // wide as the box (less the 0.1 mm margin), whatever the resolution.
    for (double pxPerCm : {96.0 / 2.54, 300.0 / 2.54}) {
        // The scale, page and data rectangles agree: 20 cm at 2 units per centimetre gives the 40
        // units of the map. Only the resolution changes between the two passes, so the fitted text
        // must not depend on it.
        zr::model::ZrBasemap page;
        page.SetScale(2.0, 2.0);
        page.SetPageRect(zr::model::D2DBox(0, 20, 0, 20));
        page.SetMapDataRect(zr::model::D2DBox(0, 40, 0, 40));
        zr::model::MapDrawContext* ctx = page.GetDrawContext();
        ctx->SetPixelsPerCm(pxPerCm, pxPerCm);
        CTextBalloon narrow;
        p.BoxX = 5.0;
        p.BoxY = 5.0;
        p.Width = 10.0;
        p.Height = 30.0;
        narrow.SetBalloonParam(p);
        narrow.BuildTextBalloon(*ctx);
        ASSERT_EQ(narrow.GetAnnoteCount(), 1);
        zr::model::D2AnnoteFeature* text = narrow.GetAnnote(0);
        const double size = text->size;
        // The height of 30 units is 15 cm and would allow nearly 150 mm, so a size below 50 shows
        // that the width set the limit.
        EXPECT_LT(size, 50.0);
        QImage image(1000, 1000, QImage::Format_RGB32);
        QPainter painter(&image);
        ctx->AttachDC(&painter);
        ctx->SetDeviceRect(zr::model::ZrRect{0, 0, 1000, 1000});
        text->DrawGdiPlus(&painter, ctx, 255);
        // Detaches the painter while it still exists. The page and its context were declared
        // earlier and outlive it, so the context must not be left pointing at it.
        ctx->AttachDC(nullptr);
        const zr::model::D2DBox drawn = text->CachedBoundRect();
        const double onePixel = 2.0 / pxPerCm;
        // At the full fitted size the text would fill the 10 units, and it is drawn at that size
        // less 0.1 mm, so its width shrinks by the same proportion. The tolerance is two pixels;
        // at 96 dots per inch a pixel is about 0.053 map units.
        EXPECT_NEAR(drawn.xmax - drawn.xmin, 10.0 * size / (size + 0.1), 2 * onePixel) << pxPerCm;
    }
}

// A negative width puts the box to the left of its corner, and the text must use the true left
// edge. Justifications 0, 1 and 2 place it at the left, middle and right, x 100, 150 and 200, at
// half height, (50 + 60) / 2 = 55. An unknown value such as 9 falls back to anchor 7 at the corner
// (100, 60).
TEST_F(TextItems, BalloonTextAnchorsByJustificationInsideASignedBox)
{
    ScaledContext sc(1.0);
    struct Case {
        int justification;
        int anchor;
        double x, y;
    };
    // Box corner (200, 50), width -100, height 10: left 100, top 60.
    const Case cases[] = {{0, 6, 100, 55}, {1, 8, 150, 55}, {2, 2, 200, 55}, {9, 7, 100, 60}};
    for (const Case& k : cases) {
        CTextBalloon balloon;
        TextBalloonParam p = balloonParam();
        p.Width = -100.0;
        p.Justification = k.justification;
        balloon.SetBalloonParam(p);
        balloon.BuildTextBalloon(sc.ctx);
        ASSERT_EQ(balloon.GetAnnoteCount(), 1);
        EXPECT_EQ(balloon.GetAnnote(0)->anchor, k.anchor) << k.justification;
        EXPECT_DOUBLE_EQ(balloon.GetAnnote(0)->x, k.x) << k.justification;
        EXPECT_DOUBLE_EQ(balloon.GetAnnote(0)->y, k.y) << k.justification;
    }
}

// A missing text or a box side of zero is not a failure. The build still returns true and draws
// the leader and the box, hence two curves, and only the annotation is left out.
TEST_F(TextItems, BalloonWithoutTextOrBoxGetsNoText)
{
    ScaledContext sc(1.0);
    struct Case {
        const char* what;
        QString text;
        double w, h;
    };
    const Case cases[] = {
        {"empty text", QString(), 100, 10},
        {"no width", QStringLiteral("A"), 0, 10},
        {"no height", QStringLiteral("A"), 100, 0},
    };
    for (const Case& k : cases) {
        CTextBalloon balloon;
        TextBalloonParam p = balloonParam();
        p.Text = k.text;
        p.Width = k.w;
        p.Height = k.h;
        balloon.SetBalloonParam(p);
        ASSERT_TRUE(balloon.BuildTextBalloon(sc.ctx));
        EXPECT_EQ(balloon.GetCurveCount(), 2) << k.what;
        EXPECT_EQ(balloon.GetAnnoteCount(), 0) << k.what;
    }
}

TEST_F(TextItems, RecordsRoundTripByteForByteAndRefuseOtherTags)
{
    CTextBlock block;
    block.SetTextParam(blockParam(writeFile("t.txt", "a\nb")));
    block.BuildTextBlock();
    CTextBalloon balloon;
    TextBalloonParam bp = balloonParam();
    // Characters outside ASCII show whether the record keeps Unicode text, and the equal bytes at
    // the end would reveal a lossy conversion.
    bp.Text = QStringLiteral("磁异常 A");
    bp.Justification = 2;
    bp.ArrowType = 1;
    balloon.SetBalloonParam(bp);
    ScaledContext sc(1.0);
    balloon.BuildTextBalloon(sc.ctx);

    const QByteArray blockBytes = StoreGroup(block);
    CTextBlock blockBack;
    LoadGroup(blockBack, blockBytes);
    EXPECT_EQ(blockBack.GetTextParam().FileFullName, block.GetTextParam().FileFullName);
    EXPECT_EQ(blockBack.GetTextParam().Font, "Courier New");
    EXPECT_DOUBLE_EQ(blockBack.GetTextParam().LineSpacing, 5.0);
    EXPECT_EQ(StoreGroup(blockBack), blockBytes);

    const QByteArray balloonBytes = StoreGroup(balloon);
    CTextBalloon balloonBack;
    LoadGroup(balloonBack, balloonBytes);
    EXPECT_EQ(balloonBack.GetBalloonParam().Text, bp.Text);
    EXPECT_DOUBLE_EQ(balloonBack.GetBalloonParam().TargetX, 100.0);
    EXPECT_EQ(balloonBack.GetBalloonParam().ArrowType, 1);
    EXPECT_EQ(StoreGroup(balloonBack), balloonBytes);

    // Cut anywhere: an exception, and the settings stay as they were.
    for (int cut = 0; cut < blockBytes.size(); ++cut) {
        // The cuts start at 0, so the base part is cut as well as the item's own fields. The path
        // stands first among those fields, so finding it still empty after a cut in the last
        // number shows that nothing is assigned before the whole part has been read.
        CTextBlock back;
        EXPECT_THROW(LoadGroup(back, blockBytes.left(cut)), CArchiveException) << cut;
        EXPECT_TRUE(back.GetTextParam().FileFullName.isEmpty()) << cut;
    }
    for (int cut = 0; cut < balloonBytes.size(); ++cut) {
        CTextBalloon back;
        EXPECT_THROW(LoadGroup(back, balloonBytes.left(cut)), CArchiveException) << cut;
        EXPECT_TRUE(back.GetBalloonParam().Text.isEmpty()) << cut;
    }

    // Names compare without case; another name or a newer version is refused.
    struct Case {
        const char* tag;
        bool balloon;
        bool accepted;
    };
    // A row fails to load for one of two reasons: the version is newer, or the tag belongs to the
    // other class, as when a block is given a balloon record. The two accepted rows differ from
    // the stored tags only in case.
    const Case cases[] = {
        {"textblock_1.0.0", false, true}, {"TextBlock_1.0.1", false, false}, {"TextBalloon_1.0.0", false, false},
        {"TEXTBALLOON_1.0.0", true, true}, {"TextBalloon_2.0.0", true, false}, {"TextBlock_1.0.0", true, false},
    };
    for (const Case& k : cases) {
        // The fields follow in record order behind the tag. The balloon's six numbers count from
        // 1.0 to 6.0, with the height last, so the check for 6.0 notices a skipped or swapped
        // number. In the block record Y is the last field.
        const QByteArray record = HandMadeRecord([&](CArchive& ar) {
            ar << QString::fromLatin1(k.tag);
            if (k.balloon)
                ar << QStringLiteral("T") << 1.0 << 2.0 << 3.0 << 4.0 << 5.0 << 6.0 << QStringLiteral("F")
                   << std::int32_t(1) << 2.5 << 0.5 << std::int32_t(0);
            else
                ar << QStringLiteral("p.txt") << QStringLiteral("F") << 2.5 << 2.0 << std::int32_t(1) << 1.0 << 2.0;
        });
        try {
            if (k.balloon) {
                CTextBalloon back;
                LoadGroup(back, record);
                EXPECT_DOUBLE_EQ(back.GetBalloonParam().Height, 6.0);
            } else {
                CTextBlock back;
                LoadGroup(back, record);
                EXPECT_DOUBLE_EQ(back.GetTextParam().Y, 2.0);
            }
            // Reached only when the load did not throw, so it fails for a row that should have
            // been refused. The catch block is the counterpart: it fails for a row that should
            // have loaded, and it checks the cause.
            EXPECT_TRUE(k.accepted) << k.tag;
        } catch (const CArchiveException& e) {
            EXPECT_FALSE(k.accepted) << k.tag;
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << k.tag;
        }
    }
}

// Puts a legend, a text block and a balloon on one page, stores it and loads it into another. The
// loaded groups must have their own classes and store to the same bytes. Then one record at a time
// is given a newer version, and loading it over the open page must change nothing there.
TEST_F(TextItems, APageOfLegendAndTextItemsLoadsTypedAndABadRecordLeavesAnOpenPageAlone)
{
    zr::model::ZrBasemap page;
    auto legend = std::make_unique<CLegend>();
    legend->Values = {0.0, 1.0, 2.0};
    legend->Colors = {0xFF, 0xFF00};
    legend->GridName = QStringLiteral("Mag");
    legend->BuildLegend();
    page.AddGroupToView(QStringLiteral("Legend_Mag"), std::move(legend), false);
    auto block = std::make_unique<CTextBlock>();
    block->SetTextParam(blockParam(writeFile("n.txt", "x\ny")));
    block->BuildTextBlock();
    page.AddGroupToView(QStringLiteral("n.txt"), std::move(block), false);
    auto balloon = std::make_unique<CTextBalloon>();
    balloon->SetBalloonParam(balloonParam());
    ScaledContext sc(1.0);
    balloon->BuildTextBalloon(sc.ctx);
    page.AddGroupToView(QStringLiteral("Balloon"), std::move(balloon), false);
    const QByteArray bytes = StorePage(page);

    zr::model::ZrBasemap loaded;
    ASSERT_FALSE(LoadPageInto(loaded, bytes).has_value());
    auto* l = dynamic_cast<CLegend*>(loaded.FindGroup(QStringLiteral("Legend_Mag")));
    auto* t = dynamic_cast<CTextBlock*>(loaded.FindGroup(QStringLiteral("n.txt")));
    auto* b = dynamic_cast<CTextBalloon*>(loaded.FindGroup(QStringLiteral("Balloon")));
    ASSERT_TRUE(l && t && b);
    EXPECT_EQ(l->GridName, "Mag");
    EXPECT_EQ(t->GetAnnoteCount(), 2);
    EXPECT_EQ(b->GetBalloonParam().Text, "Anomaly A");
    EXPECT_EQ(StorePage(loaded), bytes);

    // A newer version of any one record fails the load and the open page
    // keeps its groups.
    for (const char* tag : {"Legend_1.2.0", "TextBlock_1.0.0", "TextBalloon_1.0.0"}) {
        QByteArray bad = bytes;
        const QByteArray from(tag);
        QByteArray to = from;
        // Changes only the last digit, for example Legend_1.2.0 to Legend_1.2.9. The length stays
        // the same, so the rest of the page record still lines up and the version alone causes the
        // refusal.
        to[to.size() - 1] = '9';
        const qsizetype at = bad.indexOf(from);
        ASSERT_GE(at, 0) << tag;
        bad.replace(at, from.size(), to);
        // Loads into the page that already holds the good groups, and the same page serves all
        // three passes. Comparing its stored bytes afterwards catches a group that was lost, added
        // or altered by the failed load.
        const auto failure = LoadPageInto(loaded, bad);
        ASSERT_TRUE(failure.has_value()) << tag;
        EXPECT_EQ(failure->m_cause, CArchiveException::badSchema) << tag;
        EXPECT_EQ(StorePage(loaded), bytes) << tag;
    }
}

TEST_F(TextItems, ClonesAndOwnPositionsFollowTheGroup)
{
    CTextBalloon balloon;
    balloon.SetBalloonParam(balloonParam());
    CTextBlock block;
    // This path need not exist: the block is never built here, and only its settings are cloned,
    // moved and scaled.
    block.SetTextParam(blockParam(QStringLiteral("/data/notes.txt")));

    auto balloonClone = zr::model::CloneGroup(&balloon);
    auto blockClone = zr::model::CloneGroup(&block);
    ASSERT_NE(dynamic_cast<CTextBalloon*>(balloonClone.get()), nullptr);
    ASSERT_NE(dynamic_cast<CTextBlock*>(blockClone.get()), nullptr);
    EXPECT_EQ(StoreGroup(*balloonClone), StoreGroup(balloon));
    EXPECT_EQ(StoreGroup(*blockClone), StoreGroup(block));

    balloon.Offset(1.0, 2.0, true);
    block.Offset(1.0, 2.0, true);
    // The shift of (1, 2) must reach the settings and not just the drawn features: the box corner
    // goes from 200 to 201 and the target from 0 to 2. Otherwise the next build would put the item
    // back in its old place.
    EXPECT_DOUBLE_EQ(balloon.GetBalloonParam().BoxX, 201.0);
    EXPECT_DOUBLE_EQ(balloon.GetBalloonParam().TargetY, 2.0);
    EXPECT_DOUBLE_EQ(block.GetTextParam().X, 3.0);
    EXPECT_DOUBLE_EQ(block.GetTextParam().Y, 5.0);

    // The factors are 2 and 0.5, taken from the base point (1, 2) to the new base (0, 0). The box
    // x of 201 becomes (201 - 1) * 2 = 400 and its y of 52 becomes (52 - 2) * 0.5 = 25. Width and
    // height are only multiplied, giving 200 and 5.
    balloon.Scale(2.0, 0.5, 1.0, 2.0, 0.0, 0.0);
    block.Scale(2.0, 0.5, 1.0, 2.0, 0.0, 0.0);
    const TextBalloonParam& p = balloon.GetBalloonParam();
    EXPECT_DOUBLE_EQ(p.BoxX, 400.0);
    EXPECT_DOUBLE_EQ(p.BoxY, 25.0);
    EXPECT_DOUBLE_EQ(p.TargetX, 200.0);
    EXPECT_DOUBLE_EQ(p.Width, 200.0);
    EXPECT_DOUBLE_EQ(p.Height, 5.0);
    EXPECT_DOUBLE_EQ(block.GetTextParam().X, 4.0);
    EXPECT_DOUBLE_EQ(block.GetTextParam().Y, 1.5);

    // Moved onto the page, the balloon's positions become page positions.
    zr::model::ZrBasemap page;
    page.SetPageRect(zr::model::D2DBox(0, 20, 0, 30));
    page.SetMapDataRect(zr::model::D2DBox(0, 2000, 0, 3000));
    // At 100 units per centimetre the page of 20 by 30 cm covers exactly the data rectangle of
    // 2000 by 3000.
    page.SetScale(100.0, 100.0);
    auto onPage = std::make_unique<CTextBalloon>();
    onPage->SetBalloonParam(balloonParam());
    auto* placed = page.AddGroup(std::move(onPage));
    // The balloon is added to the page first, because the conversion needs that page's drawing
    // context. The converted object is a separate clone owned by the caller.
    auto converted = zr::model::CloneGroupToPage(placed);
    ASSERT_NE(converted, nullptr);
    const zr::model::MapDrawContext& ctx = *page.GetDrawContext();
    const TextBalloonParam& q = static_cast<CTextBalloon&>(*converted).GetBalloonParam();
    const D2DPoint corner = ctx.MapToPage(D2DPoint(200.0, 50.0));
    const D2DPoint far = ctx.MapToPage(D2DPoint(300.0, 60.0));
    EXPECT_DOUBLE_EQ(q.BoxX, corner.x);
    EXPECT_DOUBLE_EQ(q.BoxY, corner.y);
    // The size is the difference between two converted corners, here 100 map units or 1 cm.
    // Converting the width as if it were a position would also apply the offset between map and
    // page origin.
    EXPECT_DOUBLE_EQ(q.Width, far.x - corner.x);
    EXPECT_DOUBLE_EQ(q.Height, far.y - corner.y);
    EXPECT_DOUBLE_EQ(q.TargetX, ctx.MapToPage(D2DPoint(100.0, 0.0)).x);
}
