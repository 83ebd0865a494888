#pragma once
// Pieces the column copy and conversion dialogs share: labelled form rows,
// the OK / Cancel / Help buttons, and the reading of typed whole numbers.
#include <QString>

#include <optional>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace zrcolcopy {

// A right-aligned label and `field` on the next row of `grid`.
void AddFormRow(QGridLayout* grid, const QString& label, QWidget* field, const QString& tip, int controlId);
// A combo (editable when asked) wide enough for long column names.
QComboBox* NewColumnCombo(QWidget* parent, bool editable);
// A line edit of a dozen characters.
QLineEdit* NewNumberEdit(QWidget* parent, const QString& text = QString());

// The leading whole number of a typed text as a C library would read it
// (blanks, a sign, digits; nothing read gives 0), in 64 bits and clamped to
// +-10^18 so that no typed text overflows.
long long LeadingInteger(const QString& text);
// The leading number of a typed text the same way (0 when none).
double LeadingReal(const QString& text);

} // namespace zrcolcopy
