#pragma once
// Pieces the column copy and conversion dialogs share: labelled form rows,
// the OK / Cancel / Help buttons, and the reading of typed whole numbers.
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QWidget;
class DatabaseProcessor;
class ZrDataBase;
namespace zr {
struct ZrToolProgress;
}

namespace zrcolcopy {

// A right-aligned label and `field` on the next row of `grid`.
void AddFormRow(QGridLayout* grid, const QString& label, QWidget* field, const QString& tip, int controlId);
// A combo (editable when asked) wide enough for long column names.
QComboBox* NewColumnCombo(QWidget* parent, bool editable);
// A line edit of a dozen characters.
QLineEdit* NewNumberEdit(QWidget* parent, const QString& text = QString());

// The source and target of a copy dialog: the column chosen in `column`
// (`*source`) and the name typed in `newColumn` (`*name`). When that name is
// taken, asks (titled `askTitle`) whether to overwrite it, and `*target` is
// that column; otherwise -1. False, after saying why, when no source is
// chosen, no name is typed, the overwrite is declined or the column is
// protected.
bool CheckCopyTarget(QWidget* dialog, ZrDataBase& db, QComboBox* column, QComboBox* newColumn,
                     const QString& askTitle, int* source, QString* name, int* target);

// Runs `work` (1 done, anything else failed or cancelled) as one tool run of
// `dialog`, hidden meanwhile, with a progress titled `caption`. When the work
// returns 0 with a failure text, nothing was written: the run goes back to its
// checkpoint, the dialog shows again as it was, the text is shown and the
// result is -1. Otherwise 1 when the run was committed, 0 when it went back
// to its checkpoint.
int RunCopyWork(QWidget* dialog, ZrDataBase& db, const void* busyKey, const zr::ZrToolProgress& progress,
                const QString& caption, const std::function<int(DatabaseProcessor&)>& work);

// The leading whole number of a typed text as a C library would read it
// (blanks, a sign, digits; nothing read gives 0), in 64 bits and clamped to
// +-10^18 so that no typed text overflows.
long long LeadingInteger(const QString& text);
// The leading number of a typed text the same way (0 when none).
double LeadingReal(const QString& text);

} // namespace zrcolcopy
