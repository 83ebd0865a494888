/*
 * Checks a combo box that lists the lines of a database and marks each with small triangles for
 * its state. A line's selected and current flags become a marker code, the code becomes coloured
 * triangles, and these are painted in the list, in the closed field and in the edit part. The
 * tests follow that path: first the static functions for codes and triangles, then a box filled
 * from a database, and last the pixels of a grabbed widget. FillLines must run before texts or
 * codes are read, since it supplies both.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QListView>

#include "app/controls/ZoralComboBox.h"
#include "libs/linedb/ZrDataBase.h"

namespace {

QColor Pixel(const QImage& image, const QPoint& p)
{
    return image.pixelColor(p);
}

// A database of lines 30, 10, 20 (made in that order); 10 and 30 selected,
// 20 current.
void MakeLines(ZrDataBase& db)
{
    db.AddChannel(QStringLiteral("Mag"), 0);
    // Lines are made out of name order on purpose, so that a list in display order differs from
    // one in creation order.
    for (const char* n : {"30", "10", "20"})
        db.AddLine(2, QStringLiteral("Line"), QString::fromLatin1(n));
    db.SelectLine(0, true);
    db.SelectLine(1, true);
    db.SelectLine(2, false);
    db.SetIndex(2);
}

TEST(ZoralComboBoxTest, MarkerCodesOfLineStates)
{
    // The first argument is selected, the second current. Being current adds 3 to the code: 1
    // becomes 4 and 2 becomes 5.
    EXPECT_EQ(ZoralComboBox::MarkerCodeOf(true, false), 1);
    EXPECT_EQ(ZoralComboBox::MarkerCodeOf(false, false), 2);
    EXPECT_EQ(ZoralComboBox::MarkerCodeOf(true, true), 4);
    EXPECT_EQ(ZoralComboBox::MarkerCodeOf(false, true), 5);
}

TEST(ZoralComboBoxTest, ItemMarkersPerCode)
{
    // Row 0..20 high: inner rect 1..19, h = (19 - 1) / 2 = 9.
    const QRect row(0, 0, 100, 21);
    // The legs are h long, so they end at 1 + 9 = 10. The two triangles share the diagonal from
    // (10, 1) to (1, 10).
    const QPolygon upper({QPoint(1, 1), QPoint(10, 1), QPoint(1, 10)});
    const QPolygon lower({QPoint(1, 10), QPoint(10, 10), QPoint(10, 1)});
    struct Case {
        int code;
        std::vector<ZoralComboBox::Marker> markers;
    };
    // The upper triangle stands for selected and the lower one for current, so code 4 draws both.
    // Its black changes from ListBlack to EditBlack when the line is current.
    const Case cases[] = {
        {0, {}},
        {1, {{upper, ZoralComboBox::ListBlack()}}},
        {2, {}},
        {3, {}},
        {4, {{upper, ZoralComboBox::EditBlack()}, {lower, ZoralComboBox::Magenta()}}},
        {5, {{lower, ZoralComboBox::Magenta()}}},
    };
    for (const Case& c : cases) {
        const auto got = ZoralComboBox::ItemMarkers(row, c.code);
        ASSERT_EQ(got.size(), c.markers.size()) << c.code;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].triangle, c.markers[i].triangle) << c.code;
            EXPECT_EQ(got[i].color, c.markers[i].color) << c.code;
        }
    }
    EXPECT_EQ(ZoralComboBox::Magenta(), QColor(255, 0, 153));
}

TEST(ZoralComboBoxTest, EditMarkerShowsHighlightForNamesWithoutALine)
{
    const QColor highlight(0, 120, 215);
    // Besides the codes without a triangle in the list, 7 stands for a code that no line state
    // gives.
    for (int code : {0, 2, 3, 7}) {
        const auto got = ZoralComboBox::EditMarkers(QRect(0, 0, 80, 21), code, highlight);
        ASSERT_EQ(got.size(), 1u) << code;
        EXPECT_EQ(got[0].color, highlight) << code;
    }
    EXPECT_EQ(ZoralComboBox::EditMarkers(QRect(0, 0, 80, 21), 1, highlight)[0].color, ZoralComboBox::EditBlack());
    EXPECT_EQ(ZoralComboBox::EditMarkers(QRect(0, 0, 80, 21), 4, highlight).size(), 2u);
}

TEST(ZoralComboBoxTest, ListsLinesInDisplayOrderWithTheirMarkers)
{
    ZrDataBase db;
    MakeLines(db);
    ZoralComboBox box(false);
    ASSERT_EQ(box.FillLines(db), 3);
    EXPECT_EQ(box.itemText(0), QStringLiteral("L10"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("L20"));
    EXPECT_EQ(box.itemText(2), QStringLiteral("L30"));
    // Each item carries its marker code as its data, in the same order as the texts.
    EXPECT_EQ(box.itemData(0).toInt(), 1);
    EXPECT_EQ(box.itemData(1).toInt(), 5) << "current, not selected";
    EXPECT_EQ(box.itemData(2).toInt(), 1);
    EXPECT_EQ(box.EditPart(), nullptr) << "a drop-down list has no edit part";
    box.setCurrentIndex(1);
    EXPECT_EQ(box.MarkerCode(), 5);
}

TEST(ZoralComboBoxTest, TypedNamesShowTheMarkerOfTheirLine)
{
    ZrDataBase db;
    MakeLines(db);
    db.SelectLine(2, true); // current and selected
    ZoralComboBox box(true);
    box.FillLines(db);
    ASSERT_NE(box.EditPart(), nullptr);
    struct Case {
        const char* typed;
        int code;
    };
    // The cases run in order on one box and depend on each other. Case and outer spaces are
    // ignored in a name. Blank text keeps the last code, which the final case shows: it stays 1
    // after "L10", where a failed lookup would give 0 as for "L99".
    const Case cases[] = {
        {"l30", 1}, {"  L20 ", 4}, {"L99", 0}, {"", 0} /* empty keeps the last */, {"L10", 1}, {"   ", 1},
    };
    for (const Case& c : cases) {
        box.setEditText(QString::fromUtf8(c.typed));
        EXPECT_EQ(box.MarkerCode(), c.code) << '"' << c.typed << '"';
    }
    box.setCurrentIndex(1);
    EXPECT_EQ(box.MarkerCode(), 4) << "choosing from the list";
}

TEST(ZoralComboBoxTest, DrawsTheMarkersInTheListAndTheField)
{
    ZrDataBase db;
    MakeLines(db);
    db.SelectLine(2, true);
    ZoralComboBox box(false);
    box.FillLines(db);
    box.resize(160, 24);
    box.setCurrentIndex(1); // L20: both triangles
    const QImage field = box.grab().toImage();
    // Somewhere in the field there are black and magenta marker pixels.
    bool black = false, magenta = false;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.height() && x < field.width(); ++x) {
            const QColor c = Pixel(field, QPoint(x, y));
            black |= c == ZoralComboBox::EditBlack();
            magenta |= c == ZoralComboBox::Magenta();
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(magenta);

    ZoralComboBox editable(true);
    editable.FillLines(db);
    editable.resize(160, 24);
    editable.setEditText(QStringLiteral("no such line"));
    // Grabs the edit part alone, so pixel (2, 2) is counted from its own corner and falls inside
    // the upper triangle.
    const QImage edit = editable.EditPart()->grab().toImage();
    const QColor highlight = editable.EditPart()->palette().highlight().color();
    EXPECT_EQ(Pixel(edit, QPoint(2, 2)), highlight);
    editable.setEditText(QStringLiteral("L30"));
    const QImage edit2 = editable.EditPart()->grab().toImage();
    EXPECT_EQ(Pixel(edit2, QPoint(2, 2)), ZoralComboBox::EditBlack());
}

} // namespace
