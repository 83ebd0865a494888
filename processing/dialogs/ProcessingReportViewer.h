#pragma once
// The report window of the quality-control and levelling functions (and the
// profile spectrum): the report's title and notes over its table, with Save
// (CSV or text) and Close. Modal; the logic is callable without exec().
#include <QString>

class QWidget;

namespace zr::proc {

struct QcReport;

// Shows the report; `suggestedName` is the file name Save offers (without a
// folder: the database's folder is used). Returns 1 when the report was
// saved, 0 otherwise.
int ShowProcessingReport(const QcReport& report, const QString& suggestedName, QWidget* parent);

} // namespace zr::proc
