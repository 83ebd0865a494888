/*
 * Supplies the shared parts of the column tool dialogs: form rows and input widgets, the check of
 * a copy's source and target, the tool run around the actual work, and the reading of typed
 * numbers. A copy dialog first calls CheckCopyTarget, which may ask the user about overwriting,
 * and then RunCopyWork, which opens the run and maps its outcome to -1, 0 or 1. The number readers
 * accept leading digits and ignore what follows, so range checks are left to the callers.
 */
#include "database/tools/columns/copy/ZrColumnCopyForm.h"
#include "database/tools/frame/ZrToolButtons.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QPushButton>
#include <QStyle>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"
#include "libs/dialogex/CZoralDialogEx.h"

using zr::Lang;

namespace zrcolcopy {

// Using the current row count appends each row below the earlier ones, so the order of calls is
// the order on screen.
void AddFormRow(QGridLayout* grid, const QString& label, QWidget* field, const QString& tip, int controlId)
{
    zrtool::AddFormRow(grid, grid->rowCount(), label, field, controlId, tip);
}

QComboBox* NewColumnCombo(QWidget* parent, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable);
    combo->setMinimumContentsLength(20);
    // Ties the width to the minimum length set above, so a long column name does not stretch the
    // dialog.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Keeps Enter from adding a typed name to the list, which should hold the filled-in columns.
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

bool CheckCopyTarget(QWidget* dialog, ZrDataBase& db, QComboBox* column, QComboBox* newColumn,
                     const QString& askTitle, int* source, QString* name, int* target)
{
    *target = -1;
    *source = zrtool::CurrentColumn(column);
    if (*source < 0) {
        zrtool::ToolMessage(Lang("Please specify the copy column!", "请指定复制数据列！"), dialog);
        return false;
    }
    *name = newColumn->currentText();
    if (name->isEmpty()) {
        zrtool::ToolMessage(Lang("Please fill in the new channel!", "请填写新数据列！"), dialog);
        return false;
    }
    // An unused name ends the check here with *target still -1, which tells the caller that the
    // column is new.
    if (!db.ExistChannelName(*name))
        return true;
    if (!zr::ZrMessageBox::AskYesNo(
            Lang("The channel already exists, whether to overwrite it!", "数据列已存在，是否覆盖！"), askTitle, dialog))
        return false;
    ZrLine* line = db.GetCurLine();
    *target = line ? line->GetChannelIndex(*name) : -1;
    // Protection matters for a column about to be overwritten; the index test keeps -1 away from
    // the protection check.
    return !(*target >= 0 && zrtool::RefuseProtectedColumns(db, {*target}, dialog));
}

int RunCopyWork(QWidget* dialog, ZrDataBase& db, const void* busyKey, const zr::ZrToolProgress& progress,
                const QString& caption, const std::function<int(DatabaseProcessor&)>& work)
{
    // Opened before the work so that its checkpoint predates the first change.
    zrtool::ZrToolRun run(db, busyKey);
    zrtool::ZrStepper stepper(progress);
    DatabaseProcessor processor(&db, &stepper);
    // Read before BeginToolSteps, as the dialog is hidden during the run. A dialog that was never
    // shown stays hidden after a refusal.
    const bool wasVisible = dialog->isVisible();
    zrtool::BeginToolSteps(dialog, stepper, caption);
    const int result = work(processor);
    // A result of 0 without a failure text falls through and is treated as cancelled.
    if (result == 0 && !processor.FailureText().isEmpty()) {
        // Refused before anything was written: the dialog stays open.
        stepper.End();
        run.Cancel();
        dialog->setVisible(wasVisible);
        zrtool::ToolMessage(processor.FailureText(), dialog);
        return -1;
    }
    return zrtool::EndToolSteps(run, stepper, result == 1) ? 1 : 0;
}

QLineEdit* NewNumberEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaxLength(32);
    return edit;
}

// Reads an optional sign and the digits after it: " -12ab" gives -12, "+5" gives 5, and "" or
// "abc" gives 0. A caller that must tell an empty field from a typed 0 has to test the text
// itself.
long long LeadingInteger(const QString& text)
{
    constexpr long long kLimit = 1000000000000000000LL;
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        if (value > kLimit)
            value = kLimit;
    }
    return negative ? -value : value;
}

// "1.5e3xyz" gives 1500 and ".5" gives 0.5. An exponent without digits is left out, so "1e" reads
// as 1.
double LeadingReal(const QString& text)
{
    // The C library's reading, independent of the user's locale.
    static const QRegularExpression leading(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = leading.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(0), &ok);
    // A matched text that the conversion rejects also reads as 0.
    return ok ? value : 0;
}

} // namespace zrcolcopy
