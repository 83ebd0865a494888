#pragma once
// The work of the column and line tools on a database, apart from their
// dialogs: a tool constructs one on the stack for one call (on the UI thread
// or inside its worker) and drops it afterwards. Tools of other folders add
// their work as free functions or derived classes taking the processor's
// database, so that each keeps to its own files.
#include <QString>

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

private:
    ZrDataBase* m_db = nullptr;
    zrtool::ZrStepper* m_stepper = nullptr;
};
