#pragma once
// The two outputs of the survey-line layout: a text file of the pieces and a
// new line database of them, both numbered row by row.
#include "processing/survey/SurveyLayout.h"

#include <QString>
#include <vector>

namespace survey {

// The line names of one row's pieces: start + incr, start + 2·incr, ... when
// LineNoStart is an integer, else "<LineNoStart>-incr", ...
QString LayoutLineName(const AreaWiringParam& row, int pieceIndex);
// The row's task number: LineFlightNo when it is an integer, else 0.
int LayoutTaskNumber(const AreaWiringParam& row);

// `rows` and `layouts` run in the same order. False when the file cannot be
// written; the database writer then leaves no file behind.
bool WriteLayoutText(const QString& path, const std::vector<AreaWiringParam>& rows,
                     const std::vector<AreaLayout>& layouts);
bool WriteLayoutDatabase(const QString& path, const std::vector<AreaWiringParam>& rows,
                         const std::vector<AreaLayout>& layouts);

} // namespace survey
