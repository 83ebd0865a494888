// The point and line symbol dialogs: what they show for a feature, what OK
// refuses (the dialog stays open), what they write back, and the samples of
// the symbol list drawn through the feature renderers.
#include "map/dialogs/edit/CDlgLineProperty.h"
#include "map/dialogs/edit/CDlgPointProperty.h"
#include "map/dialogs/edit/FeatureDialogs.h"
#include "map/dialogs/edit/SymbolList.h"
#include "map/model/Feature.h"
#include "map/model/PointSymbols.h"
#include "map/model/ZrBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

using zr::model::D2CurveFeature;
using zr::model::D2PointFeature;

namespace symbol_dialog_tests {

// The tests fill a dialog from a feature, change its list and boxes, and check what is written
// back. The helpers after this fixture read the selected row and paint single list cells into
// images, so the samples can be checked pixel by pixel.
class SymbolDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
    }
};

int SelectedRow(const QTableWidget* list)
{
    // An empty selection is normal here, as a feature's symbol may have no row; it is reported as
    // -1.
    const auto rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Pixels of the cell that are not the white background.
int InkedPixels(const QImage& image)
{
    int n = 0;
    // The mask drops the top byte, so only red, green and blue decide whether a pixel is white.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    return n;
}

// The style cell of `row` as the list's delegate paints it.
QImage PaintStyleCell(QTableWidget* list, int row, QSize cell)
{
    QImage image(cell, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it needs a known background before ink can be
    // counted or images compared.
    image.fill(Qt::white);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), cell);
    // The cell is enabled but not selected, so no selection highlight is asked for that could be
    // counted as ink.
    option.state = QStyle::State_Enabled;
    list->itemDelegateForColumn(1)->paint(&p, option, list->model()->index(row, 1));
    // Ended by hand, since the painter would otherwise still be active on the image when it is
    // returned.
    p.end();
    return image;
}

TEST_F(SymbolDialogs, PointDialogShowsThePointAndWritesItBack)
{
    D2PointFeature point;
    // Symbol codes are negative and count down from the first row: row = -1 - code, so -7 is row
    // 6.
    point.symbolCode = -7;
    point.size = 2.5f;
    // The feature holds radians and the box shows degrees, so half of pi appears as 90.
    point.angle = static_cast<float>(std::numbers::pi / 2);
    point.lineColor = 0x0000FF;
    point.fillColor = 0x00FF00;
    CDlgPointProperty dlg;
    dlg.LoadFromFeature(point);
    QTableWidget* list = dlg.SymbolList();
    // Checked with ASSERT because the lines below read an item of row 6, which has to exist.
    ASSERT_EQ(list->rowCount(), 15);
    ASSERT_EQ(SelectedRow(list), 6);
    EXPECT_EQ(list->item(6, 0)->text(), QStringLiteral("Inverted Triangle"));
    EXPECT_EQ(dlg.SizeEdit()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg.AngleEdit()->text(), QStringLiteral("90"));
    EXPECT_EQ(dlg.EdgeButton()->ShownColor(), 0x0000FFu);
    EXPECT_EQ(dlg.FillButton()->ShownColor(), 0x00FF00u);

    list->selectRow(2); // "Cross"
    dlg.SizeEdit()->setText(QStringLiteral("4"));
    dlg.AngleEdit()->setText(QStringLiteral("45"));
    ASSERT_TRUE(dlg.OnOK());
    // A point in map units: half size in map units at 10 per page centimetre.
    dlg.ApplyToFeature(point, 10.0);
    // Row 2 gives -1 - 2 = -3.
    EXPECT_EQ(point.symbolCode, -3);
    EXPECT_FLOAT_EQ(point.size, 4.0f);
    EXPECT_NEAR(point.angle, std::numbers::pi / 4, 1e-6);
    // The size of 4 is in millimetres. Half of it is 2 mm, or 0.2 page centimetres, and at 10 map
    // units per centimetre that makes 2.0.
    EXPECT_FLOAT_EQ(point.halfSize, 2.0f);
    EXPECT_EQ(point.lineColor, 0x0000FF);
    point.pageUnits = true;
    dlg.ApplyToFeature(point, 10.0);
    // For a point in page units the scale is left out and the half size stays at 0.2 centimetres.
    EXPECT_FLOAT_EQ(point.halfSize, 0.2f);
}

TEST_F(SymbolDialogs, RefusedInputsKeepThePointDialogOpen)
{
    struct Case {
        const char* size;
        const char* angle;
        bool selectRow;
        bool accepted;
        const char* message; // part of the message shown, if any
    };
    // A size of zero is refused like one that is no number, and an angle may be negative but not
    // empty. The valid numbers appear with and without a row, so the fourth case fails for the
    // missing selection alone.
    const Case cases[] = {
        {"0", "0", true, false, "Point Symbol Size"},
        {"abc", "0", true, false, "Point Symbol Size"},
        {"3", "", true, false, "Point Symbol Angle"},
        {"3", "-30", false, false, "No symbol selected"},
        {"3", "-30", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " / " + c.angle);
        D2PointFeature point;
        point.symbolCode = 99; // no row: nothing selected at first
        zr::ZrUiScript::ClearRecords();
        // Set by the runner, so that a refused case cannot pass merely because no dialog was
        // opened.
        bool shown = false;
        // The runner refers to variables of this round, so it must not be called after the round
        // ends; each round installs its own.
        zr::ZrModalDialog::SetRunner([&](QDialog& d) {
            auto& dlg = dynamic_cast<CDlgPointProperty&>(d);
            if (c.selectRow)
                dlg.SymbolList()->selectRow(0);
            dlg.SizeEdit()->setText(QString::fromUtf8(c.size));
            dlg.AngleEdit()->setText(QString::fromUtf8(c.angle));
            dlg.accept();
            shown = true;
            return d.result();
        });
        zr::model::ZrBasemap page;
        const bool ok = zr::edit::EditPointStyle(nullptr, point, &page);
        ASSERT_TRUE(shown);
        EXPECT_EQ(ok, c.accepted);
        const QStringList messages = zr::ZrUiScript::ShownMessages();
        if (c.message) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.first().contains(QString::fromUtf8(c.message))) << messages.first().toStdString();
            // The code 99 was there before, so finding it again shows that the refusal came before
            // any write.
            EXPECT_EQ(point.symbolCode, 99); // nothing written
        } else {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(point.symbolCode, -1);
            // The angle is stored as typed, about -0.524 radians, and not turned into 330 degrees.
            EXPECT_NEAR(point.angle, -30.0 * std::numbers::pi / 180.0, 1e-6);
        }
    }
}

TEST_F(SymbolDialogs, LineDialogShowsWidthsAndNeedsARowForADecoratedLine)
{
    D2CurveFeature curve;
    curve.lineType = 3; // decorated: no row of its own
    curve.lineWidth = 0.3;
    curve.decorationScale = 0.05;
    curve.color = 0x123456;
    CDlgLineProperty dlg;
    dlg.LoadFromFeature(curve);
    ASSERT_EQ(dlg.SymbolList()->rowCount(), 6);
    EXPECT_EQ(SelectedRow(dlg.SymbolList()), -1);
    // For a decorated line the size box shows the decoration scale of 0.05, not the line width of
    // 0.3.
    EXPECT_EQ(dlg.SizeEdit()->text(), QStringLiteral("0.050000"));
    EXPECT_EQ(dlg.SpacingEdit()->text(), QStringLiteral("100.000000"));

    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No symbol selected")});

    dlg.SymbolList()->selectRow(3); // "Shot Dashes"
    dlg.SizeEdit()->setText(QStringLiteral("0.2"));
    dlg.LengthEdit()->setText(QStringLiteral("-1"));
    // A negative length is refused, and the same dialog can be corrected and confirmed afterwards.
    EXPECT_FALSE(dlg.OnOK());
    dlg.LengthEdit()->setText(QStringLiteral("7"));
    ASSERT_TRUE(dlg.OnOK());
    dlg.ApplyToFeature(curve);
    // The same rule as for points: row 3 gives -1 - 3 = -4.
    EXPECT_EQ(curve.lineType, -4);
    EXPECT_DOUBLE_EQ(curve.lineWidth, 0.2);
    // The one size box feeds both fields, so width and scale, 0.3 and 0.05 before, are now equal.
    EXPECT_DOUBLE_EQ(curve.decorationScale, 0.2);
    EXPECT_DOUBLE_EQ(curve.symbolLength, 7.0);
    EXPECT_EQ(curve.color, 0x123456);
}

TEST_F(SymbolDialogs, ListSamplesShowEachRowsOwnSymbol)
{
    // Each point row shows the map's sample of its own code in the cell's
    // centre: a default point of half size 10 pixels.
    CDlgPointProperty points;
    QTableWidget* list = points.SymbolList();
    for (int row = 0; row < list->rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QImage cell = PaintStyleCell(list, row, QSize(120, 50));
        // Guards the comparison below, which two blank images would also pass.
        EXPECT_GT(InkedPixels(cell), 10);
        // Size, format and background match those of the painted cell, because images are compared
        // as a whole.
        QImage expected(cell.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        // Row 0 stands for code -1 and row 14 for -15. The centre is taken from the same rectangle
        // as the cell, since QRect rounds it to whole pixels: here (59, 24).
        zr::model::DrawPointSymbolSample(&p, -1 - row, QRect(0, 0, 120, 50).center());
        p.end();
        EXPECT_EQ(cell, expected);
    }
    // The six dash styles all draw, each differently.
    CDlgLineProperty lines;
    // Equal samples fall together in the set, so six entries mean six different pictures.
    std::set<QByteArray> distinct;
    for (int row = 0; row < lines.SymbolList()->rowCount(); ++row) {
        const QImage cell = PaintStyleCell(lines.SymbolList(), row, QSize(120, 50));
        EXPECT_GT(InkedPixels(cell), 100) << "row " << row;
        // QByteArray copies the pixels, so the entry stays valid after cell is gone.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), 6u);
    // A line cell of 11 pixels or less is too narrow for a sample.
    EXPECT_EQ(InkedPixels(PaintStyleCell(lines.SymbolList(), 0, QSize(11, 50))), 0);
    // 12 pixels is the first width that gets a sample, so the two checks fix the limit from both
    // sides.
    EXPECT_GT(InkedPixels(PaintStyleCell(lines.SymbolList(), 0, QSize(12, 50))), 0);
}

TEST_F(SymbolDialogs, FeatureStyleGoesToTheDialogOfItsKind)
{
    std::vector<QString> titles;
    // Rejecting every dialog makes each call below return false; only the titles tell which dialog
    // was opened.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        titles.push_back(d.windowTitle());
        return int(QDialog::Rejected);
    });
    D2PointFeature point;
    D2CurveFeature curve;
    zr::model::D2AnnoteFeature label;
    zr::model::D2PolygonFeature polygon;
    EXPECT_FALSE(zr::edit::EditFeatureStyle(nullptr, point, nullptr));
    EXPECT_FALSE(zr::edit::EditFeatureStyle(nullptr, curve, nullptr));
    EXPECT_FALSE(zr::edit::EditFeatureStyle(nullptr, label, nullptr));
    EXPECT_FALSE(zr::edit::EditFeatureStyle(nullptr, polygon, nullptr));
    // The whole list is compared, so each call must open exactly one dialog, in this order. The
    // extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Point Symbol Properties"),
                                            QStringLiteral("Line Symbol Properties"), QStringLiteral("Label Editing"),
                                            QStringLiteral("Regions Symbol Properties")}));
}

} // namespace symbol_dialog_tests
