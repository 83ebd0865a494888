// The four interval dialogs at the size they open with: every label,
// check box and button shows its whole text, and nothing covers another.
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyBatchSet.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyGeoParam.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleAssay.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLithology.h"
#include "tests/scene3d/drillholes/dialogs/DrillLithologyTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

namespace dh = zr::scene3d::drillholes;

// Widgets whose text is cut at the dialog's opening size, by their texts.
QStringList ClippedTexts(QDialog& d)
{
    // The dialog gets its size-hint size first and is then shown, because isVisible() answers true
    // for a child only while its window is shown.
    d.adjustSize();
    d.show();
    QStringList clipped;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        if (text.isEmpty())
            continue;
        // A widget narrower or lower than its own minimumSizeHint() cannot show its whole text.
        // One that also sticks out of the dialog is listed a second time below, with "(outside)"
        // added.
        if (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height())
            clipped.push_back(text);
        // The rectangle is moved into the dialog's coordinates, since a widget inside a group box
        // has a position relative to that box.
        const QRect inDialog(w->mapTo(&d, QPoint(0, 0)), w->size());
        if (!d.rect().contains(inDialog))
            clipped.push_back(text + QStringLiteral(" (outside)"));
    }
    // Widgets laid out side by side never cover one another.
    const QList<QWidget*> all = d.findChildren<QWidget*>();
    // Comparing a < b takes each pair once and leaves out a widget paired with itself. Only
    // siblings are compared, as geometry() is relative to the parent, and only those directly in
    // the dialog or a group box, so the inner parts of a compound widget do not count as covering.
    for (QWidget* a : all)
        for (QWidget* b : all)
            if (a < b && a->isVisible() && b->isVisible() && !a->isWindow() && !b->isWindow()
                && a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry())
                && (a->parentWidget() == &d || a->parentWidget()->inherits("QGroupBox")))
                clipped.push_back(a->objectName() + QLatin1Char('/') + a->metaObject()->className() + QStringLiteral(" covers ")
                                  + b->metaObject()->className());
    d.hide();
    return clipped;
}

class LithologyLayoutTest : public intervaldlg_test::IntervalDialogTest {};

TEST_F(LithologyLayoutTest, EveryTextReadsAtTheOpeningSize)
{
    // The parameter blocks and dialogs below get plain pointers to this table, so it is declared
    // first and destroyed last.
    auto db = intervaldlg_test::IntervalTable(dir.File("lith.zdb"), {"HoleID", "From_m", "To_m", "LithCode", "Cu_pct"},
                                           {{"DH1", 0, 10, {"SH", "0.5"}}, {"DH1", 10, 20, {"GR", "1.5"}}});
    dh::DHGeoLithyParam lithy;
    lithy.database = db.get();
    lithy.LithyDB = dir.File("lith.zdb");
    lithy.LithyGeoID = 3;
    dh::DHGeoAssayParam assay;
    assay.AssayDB = lithy.LithyDB;
    assay.Elements = {{QStringLiteral("Cu_pct"), 4, 0x0000FF}};

    CDlg3DDrillHoleLithology columns;
    columns.SetBlock(&lithy);
    columns.SetOpenDatabases({db.get()});
    columns.OnInitDialog();
    // The texts are joined into one string so that a failure prints the widgets at fault and not
    // just a count.
    EXPECT_EQ(ClippedTexts(columns).join(QStringLiteral(", ")).toStdString(), "");

    CDlg3DDHLithyGeoParam codes;
    codes.SetBlock(&lithy);
    codes.OnInitDialog();
    codes.ClickRow(0);
    EXPECT_EQ(ClippedTexts(codes).join(QStringLiteral(", ")).toStdString(), "");

    CDlg3DDHLithyBatchSet batch;
    // The patterns are taken from the codes dialog, so that one has to be initialised before this
    // step.
    batch.Patterns = codes.m_patterns;
    batch.OnInitDialog();
    EXPECT_EQ(ClippedTexts(batch).join(QStringLiteral(", ")).toStdString(), "");

    CDlg3DDrillHoleAssay assays;
    assays.SetBlock(&assay);
    assays.SetOpenDatabases({db.get()});
    assays.OnInitDialog();
    EXPECT_EQ(ClippedTexts(assays).join(QStringLiteral(", ")).toStdString(), "");
}

} // namespace
