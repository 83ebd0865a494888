// The strata legend of the model pane: its groups, type texts and extent,
// what it draws where, its "Edit" link, and a legend drawn with Chinese
// names.
#include "geomodel/panes/CGeoModelManager.h"
#include "geomodel/panes/CGeoModelStrataLegend.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/text/ZrLanguage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QColor>
#include <QCursor>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QTest>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::geomodel;
using zr::strata::StrataParam;

namespace geomodel_pane_legend_tests {

// Takes UTF-8 literals so that the Chinese names reach the legend intact. The default colour
// 0x0000FF is red, because the low byte holds red, and a stratum built with the default kind and
// flag makes its group read "(Erode)".
StrataParam PaneLegendStratum(const char* series, const char* name, int kind = strata::kStrataKindStratum,
                              bool flag = false, std::uint32_t colour = 0x0000FF)
{
    StrataParam p;
    p.kind = kind;
    p.series = QString::fromUtf8(series);
    p.name = QString::fromUtf8(name);
    p.flag = flag;
    p.colour = colour;
    return p;
}

// Whether any pixel of the rectangle is darker than light grey.
bool PaneLegendHasInk(const QImage& image, const QRect& area)
{
    // Callers pass rectangles that run past the picture, such as one as high as the image but
    // starting below the header. Clipping keeps pixel() inside the image. A rectangle wholly
    // outside becomes empty, the loops do not run and the answer is "no ink".
    const QRect r = area.intersected(image.rect());
    // bottom() and right() of a QRect are the last pixels inside it, so both loops run up to and
    // including them. The limit of 160 counts the swatches as ink as well as the text: qGray
    // weighs red, green and blue 11:16:5 over 32, so pure red gives 87, green 127 and blue 39,
    // while white gives 255.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
    return false;
}

class GeoModelPaneLegend : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English texts such as "(Onlap)" and "Series(Top): Edit", so the
        // language has to be set before any SetModel draws.
        SetLanguage(1);
        legend.resize(360, 260);
    }
    // Measured against the legend's own image, so that the font is resolved for the device it is
    // drawn on. The fraction is kept and the callers truncate once at the end: with a height of
    // 14.6 the header ends at int(29.2) = 29, whereas truncating first would give 28.
    double HeaderHeight() const
    {
        return QFontMetricsF(CGeoModelStrataLegend::HeaderFont(), &legend.Image()).height();
    }
    // The width of a series or stratum name in the font of the rows. The tests derive the swatch
    // column from it instead of assuming a fixed font.
    double TextWidth(const QString& text) const
    {
        return QFontMetricsF(CGeoModelStrataLegend::TextFont(), &legend.Image()).horizontalAdvance(text);
    }

    // Declared before the legend and so destroyed after it: the legend is handed a pointer to this
    // model and must not outlive it.
    strata::ZrGeoModelBase model;
    CGeoModelStrataLegend legend;
};

// A group is a run of neighbours, not a set of equal names. "A" and "a" join under the spelling of
// the first, and the last "A" starts a group of its own because "B" stands between. Each group's
// first is an index into the strata list.
TEST_F(GeoModelPaneLegend, SeriesGroupRunsOfOneNameWithoutRegardToCase)
{
    model.Strata() = {PaneLegendStratum("A", "s1"), PaneLegendStratum("a", "s2"), PaneLegendStratum("B", "s3"),
                      PaneLegendStratum("A", "s4")};
    legend.SetModel(&model);
    const std::vector<GeoLegendGroup>& groups = legend.Groups();
    // Fatal, because the loop below indexes the three expected rows by the number of groups found.
    ASSERT_EQ(groups.size(), 3u);
    const struct {
        const char* series;
        int first, count;
    } expected[] = {{"A", 0, 2}, {"B", 2, 1}, {"A", 3, 1}};
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].series, QString::fromLatin1(expected[i].series)) << i;
        EXPECT_EQ(groups[i].first, expected[i].first) << i;
        EXPECT_EQ(groups[i].count, expected[i].count) << i;
    }
    // Three groups of rows plus their type rows, under the header.
    const double h = HeaderHeight();
    // Four stratum rows and three type rows of 15 pixels make 105, below a header of two line
    // heights. With a line height of 14 the extent is 28 + 105 = 133.
    EXPECT_EQ(legend.Extent().height(), int(2 * h + (4 + 3) * 15.0));
    EXPECT_EQ(legend.Extent().topLeft(), QPoint(0, 0));
}

// Kind and flag of the first stratum choose the text together: the same flag means "(Onlap)" on a
// stratum and "(Finite Fault)" on a fault. Kind 7 is neither, and its group exists with an empty
// type.
TEST_F(GeoModelPaneLegend, TheTypeComesFromTheGroupsFirstStratum)
{
    const struct {
        int kind;
        bool flag;
        const char* text;
    } cases[] = {
        {strata::kStrataKindStratum, true, "(Onlap)"},
        {strata::kStrataKindStratum, false, "(Erode)"},
        {strata::kStrataKindFault, true, "(Finite Fault)"},
        {strata::kStrataKindFault, false, "(Infinite Fault)"},
        {7, true, ""},
    };
    for (const auto& c : cases) {
        // The second stratum has the opposite flag and the plain stratum kind, so its own text
        // would differ from the expected one in each case. A legend that read the last stratum
        // would fail here.
        model.Strata() = {PaneLegendStratum("S", "first", c.kind, c.flag),
                          PaneLegendStratum("S", "second", strata::kStrataKindStratum, !c.flag)};
        legend.SetModel(&model);
        // One group even where a fault is followed by a stratum: only the series name separates
        // groups, not the kind.
        ASSERT_EQ(legend.Groups().size(), 1u);
        EXPECT_EQ(legend.Groups()[0].type, QString::fromLatin1(c.text)) << c.kind << c.flag;
    }
}

TEST_F(GeoModelPaneLegend, WithoutStrataOnlyTheHeaderIsDrawn)
{
    legend.SetModel(&model);
    const double h = HeaderHeight();
    // True straight after SetModel, with no window shown: the legend draws into its image at once
    // and does not wait for a paint event.
    EXPECT_TRUE(legend.IsRendered());
    EXPECT_TRUE(legend.Groups().empty());
    EXPECT_EQ(legend.Extent().height(), int(2 * h));
    const QImage& image = legend.Image();
    // The header is blue; below it everything is white.
    const QRect link = legend.EditLink();
    ASSERT_FALSE(link.isEmpty());
    bool blue = false;
    for (int y = link.top(); y <= link.bottom() && !blue; ++y)
        for (int x = link.left(); x <= link.right() && !blue; ++x) {
            // The red limit is what tells the link from the background, since white has full blue
            // too. One such pixel is enough, as the edges of the letters are blended with white.
            const QColor c = image.pixelColor(x, y);
            blue = c.blue() > 150 && c.red() < 120;
        }
    EXPECT_TRUE(blue);
    EXPECT_FALSE(PaneLegendHasInk(image, QRect(0, int(2 * h) + 2, image.width(), image.height())));
    // The link covers one and a half line heights. With a height of 14 it runs from y = 7 up to
    // 28, and bottom() is 27, hence the + 1 two lines below.
    EXPECT_EQ(link.left(), 5);
    EXPECT_EQ(link.top(), int(h - h * 0.5));
    EXPECT_EQ(link.bottom() + 1, int(2 * h));
}

TEST_F(GeoModelPaneLegend, ThreeOnlapStrataShowTheirSeriesBesideAndOnlapBelowTheSwatches)
{
    const std::uint32_t red = 0x0000FF; // COLORREF: red in the low byte
    model.Strata() = {PaneLegendStratum("Upper", "s1", strata::kStrataKindStratum, true, red),
                      PaneLegendStratum("Upper", "s2", strata::kStrataKindStratum, true, 0x00FF00),
                      PaneLegendStratum("Upper", "s3", strata::kStrataKindStratum, true, 0xFF0000)};
    legend.SetModel(&model);
    ASSERT_EQ(legend.Groups().size(), 1u);
    EXPECT_EQ(legend.Groups()[0].type, QStringLiteral("(Onlap)"));
    const QImage& image = legend.Image();
    const double h = HeaderHeight();
    const int top = int(2 * h);
    // The swatch column starts 10 pixels right of the series name. Sampling at x0 + 35 hits the
    // middle of the 70 pixels reserved for it, and 7 down is the middle of a 15 pixel row, well
    // away from any border.
    const int x0 = int(TextWidth(QStringLiteral("Upper")) + 10.0);
    // The swatches in the strata's colours, one row each.
    EXPECT_EQ(image.pixelColor(x0 + 35, top + 7), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(x0 + 35, top + 15 + 7), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(x0 + 35, top + 30 + 7), QColor(0, 0, 255));
    // The series name beside the middle of the three rows, left of the swatches.
    EXPECT_TRUE(PaneLegendHasInk(image, QRect(0, top + 15, x0 - 2, 15)));
    // The top six pixels of the first row stay empty beside the swatch, which shows that the name
    // is centred on the group and not written in its first row.
    EXPECT_FALSE(PaneLegendHasInk(image, QRect(0, top, x0 - 2, 6)));
    // "(Onlap)" ends at the swatch column in the row below the swatches;
    // nothing is drawn right of it in that row.
    const QRect typeRow(0, top + 45 + 2, x0, 11);
    EXPECT_TRUE(PaneLegendHasInk(image, typeRow));
    EXPECT_FALSE(PaneLegendHasInk(image, QRect(x0 + 1, top + 45 + 2, image.width(), 11)));
    EXPECT_EQ(legend.Extent().height(), int(top + 60.0));
    // The width is made of the series name, the gap of 10, the 70 for the swatches and the stratum
    // name. The type text does not enter it, though it is drawn in the same column as the series.
    EXPECT_EQ(legend.Extent().width(),
              int(TextWidth(QStringLiteral("Upper")) + TextWidth(QStringLiteral("s1")) + 10.0 + 70.0));
}

TEST_F(GeoModelPaneLegend, TheHeaderNamesTheOrderOfTheColumn)
{
    for (const bool bottom : {false, true}) {
        // The same model is handed over twice with only this flag changed, so SetModel has to draw
        // again even when the pointer is the one it already holds.
        model.SetStrataIsBottom(bottom);
        legend.SetModel(&model);
        const QString header = bottom ? QStringLiteral("Series(Bottom): Edit") : QStringLiteral("Series(Top): Edit");
        const double w = QFontMetricsF(CGeoModelStrataLegend::HeaderFont(), &legend.Image()).horizontalAdvance(header);
        // The link starts at x = 5, so its right edge is the text width plus 5. A text 110.4 wide
        // ends at 115.
        EXPECT_EQ(legend.EditLink().right() + 1, int(w + 5)) << bottom;
    }
}

// The old extent has to survive the loss of the model, because the pane takes the height of the
// legend's row from it.
TEST_F(GeoModelPaneLegend, WithoutAModelTheLegendIsWhiteAndKeepsItsExtent)
{
    model.Strata() = {PaneLegendStratum("A", "s1")};
    legend.SetModel(&model);
    const QRect extent = legend.Extent();
    legend.SetModel(nullptr);
    EXPECT_FALSE(legend.IsRendered());
    EXPECT_EQ(legend.Extent(), extent);
    EXPECT_FALSE(PaneLegendHasInk(legend.Image(), legend.Image().rect()));
    // The ink test lets light grey pass, so this pixel pins the background to pure white.
    EXPECT_EQ(legend.Image().pixelColor(3, 3), QColor(255, 255, 255));
    // The link is dead without a model.
    int runs = 0;
    legend.SetSeriesCommand([&runs] { ++runs; });
    EXPECT_FALSE(legend.ClickAt(legend.EditLink().center()));
    EXPECT_EQ(runs, 0);
}

TEST_F(GeoModelPaneLegend, OnlyAClickOnTheHeaderTextOpensTheSeriesDialog)
{
    legend.SetModel(&model);
    int runs = 0;
    legend.SetSeriesCommand([&runs] { ++runs; });
    const QRect link = legend.EditLink();
    legend.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&legend));
    QTest::mouseClick(&legend, Qt::LeftButton, Qt::NoModifier, link.center());
    EXPECT_EQ(runs, 1);
    // Beside the text, below it, and with the other button: nothing.
    for (const QPoint p : {QPoint(link.right() + 8, link.center().y()), QPoint(link.center().x(), link.bottom() + 20),
                           QPoint(2, link.center().y())})
        QTest::mouseClick(&legend, Qt::LeftButton, Qt::NoModifier, p);
    // Three left clicks off the text and this right click on it leave the count at 1. The menu
    // command below then runs the same series command without any mouse, which makes it 2.
    QTest::mouseClick(&legend, Qt::RightButton, Qt::NoModifier, link.center());
    EXPECT_EQ(runs, 1);
    legend.OnMenuCommand(CGeoModelStrataLegend::kCmdModifySeries);
    EXPECT_EQ(runs, 2);
    // The hand shows over the link only.
    QTest::mouseMove(&legend, link.center());
    // The move comes with no button pressed, and a widget receives such moves only while mouse
    // tracking is on.
    EXPECT_EQ(legend.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&legend, QPoint(link.right() + 20, link.bottom() + 30));
    EXPECT_EQ(legend.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GeoModelPaneLegend, AResizeDrawsAgainAtTheNewSizeOnTheNextPaint)
{
    model.Strata() = {PaneLegendStratum("A", "s1")};
    legend.SetModel(&model);
    legend.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&legend));
    // grab() paints the widget synchronously, so the state before and after a paint can be
    // compared without running the event loop.
    legend.grab();
    ASSERT_TRUE(legend.IsRendered());
    legend.resize(200, 120);
    EXPECT_FALSE(legend.IsRendered());
    const QImage shot = legend.grab().toImage();
    EXPECT_TRUE(legend.IsRendered());
    EXPECT_EQ(legend.Image().size(), QSize(200, 120));
    EXPECT_FALSE(shot.isNull());
}

// Counts the paint events a widget receives.
class PaneLegendPaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning true would swallow the paint event, and the legend would never draw.
        return false;
    }
};

TEST_F(GeoModelPaneLegend, AShownLegendPaintsOnceAndThenRestsWithOrWithoutAModel)
{
    // A paint never asks for another one: with no model the white picture
    // is the finished one, with a model the paint draws without repainting.
    for (const bool withModel : {false, true}) {
        CGeoModelStrataLegend shown;
        shown.resize(300, 200);
        model.Strata() = {PaneLegendStratum("A", "s1")};
        shown.SetModel(withModel ? &model : nullptr);
        PaneLegendPaintCounter counter;
        // Installed before show(), so that the first paint is counted too.
        shown.installEventFilter(&counter);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The number itself is left open, since the window system may ask for more than one paint
        // while showing. What counts is that twenty more rounds of events add none.
        const int settled = counter.paints;
        EXPECT_GE(settled, 1) << withModel;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, settled) << withModel;
        // A resize draws once at the new size and rests again.
        shown.resize(320, 220);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const int resized = counter.paints;
        EXPECT_GT(resized, settled) << withModel;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, resized) << withModel;
        EXPECT_EQ(shown.Image().size(), QSize(320, 220)) << withModel;
        EXPECT_EQ(shown.IsRendered(), withModel);
        shown.removeEventFilter(&counter);
    }
}

TEST_F(GeoModelPaneLegend, ChineseNamesAreDrawn)
{
    SetLanguage(0);
    model.Strata() = {PaneLegendStratum("第四系", "砂岩"), PaneLegendStratum("第四系", "泥岩"),
                      PaneLegendStratum("断层", "主断层", strata::kStrataKindFault, true)};
    // SetModel draws at once, so the language needs to be Chinese only around this call and goes
    // back to 1 before anything is checked.
    legend.SetModel(&model);
    SetLanguage(1);
    const QImage& image = legend.Image();
    const int top = int(2 * HeaderHeight());
    // The longest series name sets the column: three characters here, against two in the fault's
    // series.
    const int x0 = int(TextWidth(QString::fromUtf8("第四系")) + 10.0);
    EXPECT_GT(TextWidth(QString::fromUtf8("砂岩")), 4.0);
    // The stratum names right of the swatches and the series left of them.
    EXPECT_TRUE(PaneLegendHasInk(image, QRect(x0 + 72, top, 60, 15)));
    EXPECT_TRUE(PaneLegendHasInk(image, QRect(0, top, x0 - 2, 30)));
    // The picture is saved for viewing only when the variable names a directory. Whether saving
    // worked does not affect the test.
    if (const QByteArray dir = qgetenv("ZR_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("geomodel_legend_zh.png")));
}

TEST_F(GeoModelPaneLegend, TheLegendsRowIsAsHighAsTheLegendAThirdBeforeAnyModel)
{
    // A local of the test body, so the pane goes before the fixture's model that it points to.
    CGeoModelManager pane;
    pane.resize(300, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_EQ(pane.LegendRowHeight(), 600 / 3);

    model.Strata() = {PaneLegendStratum("A", "s1"), PaneLegendStratum("B", "s2")};
    pane.SetModel(&model);
    const int needed = pane.Legend()->Extent().height();
    EXPECT_GT(needed, 0);
    EXPECT_EQ(pane.LegendRowHeight(), needed);
    // Without a model the row keeps the last model's height, also through a
    // resize.
    pane.SetModel(nullptr);
    EXPECT_EQ(pane.LegendRowHeight(), needed);
    pane.resize(300, 500);
    EXPECT_EQ(pane.LegendRowHeight(), needed);
    // A longer column asks for more after the series dialog.
    model.Strata().push_back(PaneLegendStratum("C", "s3"));
    pane.SetModel(&model);
    // This stratum is added behind the pane's back, and RelayoutLegend has to read the model again
    // to see it. Two series needed 4 rows, or 60 pixels, below the header; four need 8 rows, or
    // 120.
    model.Strata().push_back(PaneLegendStratum("D", "s4"));
    pane.RelayoutLegend();
    EXPECT_EQ(pane.LegendRowHeight(), pane.Legend()->Extent().height());
    EXPECT_GT(pane.LegendRowHeight(), needed);
}

} // namespace geomodel_pane_legend_tests
