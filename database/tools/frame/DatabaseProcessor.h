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

    // ---- line copying, merging and collating ----
    // Copies every point of line `source` over line `target` in bulk: the
    // target ends with the source's point count and every column equal to
    // the source's. A target of -1 is a new line appended behind the others,
    // named (`type`, `number`) and given the source's selection flag; an
    // existing target keeps its name and flag. The target becomes the
    // current line. 1 when done; 0 on a cancel or when no line could be
    // added (FailureText then says why).
    int CopyLine(int source, int target, const QString& type, const QString& number);
    // Appends `firstLine` and then the lines of `lines`, in order, into one
    // new line named from `outputName` (a leading type letter gives its type;
    // see LineTypeNameFromLetter); `lines` gets `firstLine` at its front.
    // With an existing output line the new line takes over its record and
    // the old one is deleted; with `retain` 0 the merged lines are deleted
    // too, each distinct line once. The new line becomes the current line.
    // 1 when made; 0 on a cancel or when the line could not be added.
    int MergeLines(int firstLine, std::vector<int>& lines, int existingOutput, const QString& outputName, int retain);
    // Moves the points of `line` into the lines named by the text of column
    // `channel` at each point (a numeric column in fixed notation with its
    // decimals; a missing value or empty text names the line "Null"),
    // creating the lines that do not exist in order of first appearance.
    // With `removeFlag` the line's own points are removed afterwards (and the
    // line when none is left). The line that received the first point
    // becomes the current line. 1 when done; 0 for a missing line or column,
    // a cancel, or a line that could not be added.
    int NeatenLineChannel(int line, int channel, int removeFlag);
    // Why the last of the calls above gave 0 without a cancel ("" otherwise).
    QString FailureText() const { return m_failure; }

private:
    ZrDataBase* m_db = nullptr;
    zrtool::ZrStepper* m_stepper = nullptr;
    QString m_failure;
};
