/*
 * Lays out label-and-field rows and lets a dialog handle a whole row through its field alone.
 * TagFormRow stores the links as dynamic properties, from field to row widget and from row widget
 * to label; showing, asking and finding the label follow them. A field that was not tagged has no
 * row: ShowFormRow ignores it, FormRowShown answers false and FormRowLabel gives null.
 */
#include "database/tools/frame/ZrToolForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include "database/tools/frame/ZrToolFrame.h"
#include "libs/dialogex/CZoralDialogEx.h"

namespace zrtool {

QLabel* AddFormRow(QGridLayout* grid, int row, const QString& text, QWidget* field, int id, const QString& tip,
                   QWidget* labelParent)
{
    field->setToolTip(tip);
    CZoralDialogEx::SetControlId(field, id);
    auto* label = new QLabel(text, labelParent ? labelParent : field->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return label;
}

namespace {
constexpr char kToolFormRowProperty[] = "zrToolFormRow";
constexpr char kToolFormLabelProperty[] = "zrToolFormLabel";

QWidget* ToolFormRowOf(const QWidget* field)
{
    // A missing property yields a null QObject pointer, which the cast passes on as null.
    return field ? qobject_cast<QWidget*>(field->property(kToolFormRowProperty).value<QObject*>()) : nullptr;
}
} // namespace

void TagFormRow(QWidget* field, QWidget* rowWidget, QLabel* label)
{
    // The properties hold plain pointers that are not cleared when a widget dies, so the row
    // widget and the label must live as long as the field is used with these functions.
    field->setProperty(kToolFormRowProperty, QVariant::fromValue(static_cast<QObject*>(rowWidget)));
    rowWidget->setProperty(kToolFormLabelProperty, QVariant::fromValue(static_cast<QObject*>(label)));
}

void ShowFormRow(QWidget* field, bool shown)
{
    QWidget* rowWidget = ToolFormRowOf(field);
    if (!rowWidget)
        return;
    rowWidget->setVisible(shown);
    // The label is switched separately because it need not be a child of the row widget.
    if (QLabel* label = FormRowLabel(field))
        label->setVisible(shown);
}

bool FormRowShown(const QWidget* field)
{
    const QWidget* rowWidget = ToolFormRowOf(field);
    // isHidden() rather than isVisible(), so that a row counts as shown even while its dialog has
    // not been opened yet.
    return rowWidget && !rowWidget->isHidden();
}

QLabel* FormRowLabel(const QWidget* field)
{
    const QWidget* rowWidget = ToolFormRowOf(field);
    return rowWidget ? qobject_cast<QLabel*>(rowWidget->property(kToolFormLabelProperty).value<QObject*>()) : nullptr;
}

QComboBox* AddComboRow(QWidget* parent, QGridLayout* grid, int row, const QString& text, int id, const QString& tip,
                       int minChars)
{
    auto* combo = new QComboBox(parent);
    combo->setMinimumContentsLength(minChars);
    AddFormRow(grid, row, text, combo, id, tip, parent);
    return combo;
}

void FillXYCombos(QComboBox* x, QComboBox* y, ZrDataBase* db)
{
    FillColumnCombo(x, db);
    FillColumnCombo(y, db);
    // Filling an empty combo makes Qt select its first entry. The selection is cleared because
    // PreselectX and PreselectY change nothing when the database has no X or Y column.
    x->setCurrentIndex(-1);
    y->setCurrentIndex(-1);
    PreselectX(x, db);
    PreselectY(y, db);
}

} // namespace zrtool
