// The drawing, style and extraction dialogs open at a size where every
// label, button and list shows its whole text, inside the dialog.
#include "scene3d/drillholes/dialogs/CDlg3DDHHeadParam.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLocusParam.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocus.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocusToXYZ.h"
#include "tests/scene3d/drillholes/dialogs/DrillHoleDialogTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The texts of visible widgets narrower or lower than they need, or reaching
// out of the dialog, once it opened at its own size.
QStringList CutTexts(QDialog& d)
{
    // The dialog has to be shown before anything is measured: isVisible() is false for the
    // children of a hidden dialog, so each would be skipped and the list would come back empty
    // whatever the layout.
    d.adjustSize();
    d.show();
    QStringList cut;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // Widgets that are windows of their own, such as the popup of a combo box, are not laid
        // out inside the dialog.
        if (!w->isVisible() || w->isWindow())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* list = qobject_cast<QComboBox*>(w))
            text = list->currentText();
        // Other kinds of widget leave the text empty and drop out here. A combo box is judged by
        // its current entry only.
        if (text.isEmpty())
            continue;
        if (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height())
            cut << text;
        // A nested widget's position is relative to its parent, so it is mapped to the dialog
        // before the comparison.
        if (!d.rect().contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size())))
            cut << text + QStringLiteral(" (outside)");
    }
    d.hide();
    return cut;
}

class DrillLayoutTest : public drawdlg_test::DrillTablesTest {};

TEST_F(DrillLayoutTest, EveryTextShowsWhole)
{
    // The tables give the lists real names to show. Samples comes last, which makes it the
    // tables.back() used as target below.
    Collars();
    Surveys();
    Samples();
    // Functions rather than dialogs, so that each dialog is created, measured and destroyed before
    // the next one opens.
    const std::vector<std::function<std::unique_ptr<QDialog>()>> makers = {
        [&] {
            auto d = std::make_unique<CDlg3DDrillHoleLocus>();
            d->SetScene(&scene);
            d->SetOpenDatabases(Open());
            d->OnInitDialog();
            return std::unique_ptr<QDialog>(std::move(d));
        },
        [] {
            auto d = std::make_unique<CDlg3DDHHeadParam>();
            d->OnInitDialog();
            return std::unique_ptr<QDialog>(std::move(d));
        },
        [] {
            auto d = std::make_unique<CDlg3DDHLocusParam>();
            d->OnInitDialog();
            return std::unique_ptr<QDialog>(std::move(d));
        },
        [&] {
            auto d = std::make_unique<CDlg3DDrillHoleLocusToXYZ>();
            d->SetTarget(tables.back().get());
            d->SetOpenDatabases(Open());
            d->OnInitDialog();
            return std::unique_ptr<QDialog>(std::move(d));
        },
    };
    for (const auto& make : makers) {
        std::unique_ptr<QDialog> d = make();
        // Comparing with an empty list makes a failure print the texts that were cut.
        EXPECT_EQ(CutTexts(*d), QStringList()) << d->windowTitle().toStdString();
    }
}

} // namespace
