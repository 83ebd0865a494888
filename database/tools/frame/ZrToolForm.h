#pragma once
// Rows of the label-and-field grids the tool dialogs are made of.
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;
class ZrDataBase;

namespace zrtool {

// Puts a right-aligned label `text` (the buddy of `field`) in column 0 and
// `field` in column 1 of `row` of `grid`; `field` gets the tooltip `tip` and
// the control id `id`. The label belongs to `labelParent`, or without one to
// the field's parent.
QLabel* AddFormRow(QGridLayout* grid, int row, const QString& text, QWidget* field, int id, const QString& tip,
                   QWidget* labelParent = nullptr);

// Rows that show and hide as a whole: `field` (the control a dialog keeps)
// remembers the widget of its row and that widget its label, so that the
// dialog can hide both, ask whether the row shows, or reach the label.
void TagFormRow(QWidget* field, QWidget* rowWidget, QLabel* label);
void ShowFormRow(QWidget* field, bool shown);
bool FormRowShown(const QWidget* field);
QLabel* FormRowLabel(const QWidget* field);

// A new combo box of `parent`, wide enough for `minChars` characters, added
// as a row as AddFormRow does.
QComboBox* AddComboRow(QWidget* parent, QGridLayout* grid, int row, const QString& text, int id, const QString& tip,
                       int minChars);

// Fills `x` and `y` with the columns of `db`, then selects in each the
// database's X and Y columns when it has them (nothing selected otherwise).
void FillXYCombos(QComboBox* x, QComboBox* y, ZrDataBase* db);

} // namespace zrtool
