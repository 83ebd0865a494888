#include "processing/dialogs/ProcessingReportViewer.h"

#include "libs/processing/qc/QcReport.h"

namespace zr::proc {

int ShowProcessingReport(const QcReport&, const QString&, QWidget*) { return 0; }

} // namespace zr::proc
