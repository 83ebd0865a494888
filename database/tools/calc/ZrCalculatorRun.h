#pragma once
// The Database Calculator's work without its dialog: one formula computed
// for every selected line of a database into an output column, or into an
// array column when the result is an array.
#include <QString>

#include <vector>

class Calculator;
class ZrChannel;
class ZrDataBase;

namespace zrtool {
class ZrStepper;
}

namespace zrcalc {

enum class CalcRunStatus {
    Completed,      // every selected line computed (none selected included)
    Failed,         // the formula failed on a line (`detail` says why)
    OutputRefused,  // the database would not make the output column
    Cancelled,      // a progress step answered false
};

struct CalcRunResult {
    CalcRunStatus status = CalcRunStatus::Completed;
    // The calculator's reason for a failure ("" when it gave none).
    QString detail;
    // The output columns written (one, or an array's members); empty when
    // no line was selected.
    std::vector<int> outputs;
};

// Computes `formula` (a text that has been through
// Calculator::CheckFormulaSyntax) into the output named `output` for every
// selected line, in line order. The output is made by the first line's
// result: a column (ZrDataBase::AddChannel) for a number or a column, an
// array (ZrDataBase::AddArrayChannel) with as many members as the result for
// an array. `stepper` (begun by the caller) is stepped with (0, 100) at the
// start and with (line index, line count) after each line; false stops the
// run.
//
// The database's checkpoint is taken before the first write: any status but
// Completed returns the database to where it was at the call, earlier
// unsaved edits included. `busyKey` (a database window's document) counts as
// busy for the length of the run.
CalcRunResult ComputeSelectedLines(ZrDataBase& db, Calculator& calc, const QString& formula, const QString& output,
                                   zrtool::ZrStepper& stepper, const void* busyKey = nullptr);

// Every point of `channel` (as many as it holds) gets `value`; a value that
// is not finite is written as the null.
void FillChannelWithValue(ZrChannel* channel, double value);

} // namespace zrcalc
