#pragma once
// The work of the column and line tools on a database, apart from their
// dialogs: a tool constructs one on the stack for one call (on the UI thread
// or inside its worker) and drops it afterwards. Tools of other folders add
// their work as free functions or derived classes taking the processor's
// database, so that each keeps to its own files.
#include <QString>

#include <vector>

#include "database/tools/frame/ZrToolFrame.h"

class ZrDataBase;

class DatabaseProcessor {
public:
    explicit DatabaseProcessor(ZrDataBase* db, zrtool::ZrStepper* stepper = nullptr)
        : m_db(db), m_stepper(stepper)
    {
    }

    ZrDataBase* GetDataBase() const { return m_db; }

    // Fills the missing values of column `input` into column `output` on
    // every selected line: the output becomes the input with its gaps filled
    // along the sample index by `method` ("Linear", "Cubic Spline", "Akima",
    // "Nearest Neighbor"; any other text copies the input unchanged), and
    // with both edges extrapolated when `edge` is 1. Steps the stepper once
    // per line; on a cancel returns 0 at once (the caller restores the
    // database). 1 when every selected line was done. Bad column indices do
    // nothing for that line.
    int InterpolateDummies(int input, int output, const QString& method, int edge);

    // ---- column search, repeated values and repeated locations ----
    // Replaces, on every line of `lines` in order, the cells of column
    // `column` whose shown text (the spreadsheet's, "*" for a missing number)
    // matches `value` (ReplaceMatches: lowered unless `matchCase`; equal with
    // `whole`, else contained): the new text is `replacement` (whole cell) or
    // the shown text with its first occurrence of the value replaced. Each
    // changed column is written once. Steps the stepper once per line; on a
    // cancel returns 0 at once (the caller restores the database). 1 when
    // done; `replaced` receives the number of cells replaced.
    int ReplaceColumnData(const std::vector<int>& lines, int column, const QString& value, const QString& replacement,
                          bool matchCase, bool whole, long long* replaced = nullptr);
    // On every selected line: in each run of consecutive equal values of
    // column `channel` all but one value become missing (method 0 keeps the
    // first, 1 the last, 2 the middle one; see ZrRepeatRules.h). Steps per
    // line; 0 on a cancel (the caller restores the database), else 1.
    int MaskRepeats(int channel, int method);
    // On every selected line: points repeating an earlier point's X and Y
    // (columns `x`, `y`) within `range` points have their `target` values
    // combined into it by `method` (0 maximum, 1 minimum, 2 average, 3 first
    // value) and made missing. Steps per line; false on a cancel (the caller
    // restores the database) or bad columns, else true.
    bool CollateSameLocation(int x, int y, int target, int method, long long range);

private:
    ZrDataBase* m_db = nullptr;
    zrtool::ZrStepper* m_stepper = nullptr;
};
