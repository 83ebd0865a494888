#pragma once
// The report window of the quality-control and levelling functions (and the
// profile spectrum): the report's title and notes over its table, with Save
// (CSV or text) and Close. Modal; the logic is callable without exec().
#include <QDialog>
#include <QString>

#include "libs/processing/qc/QcReport.h"

class QLabel;
class QTableView;
class QWidget;

namespace zr::proc {

// Shows the report; `suggestedName` is the file Save offers: a name alone
// (the current folder), or a folder and a name. Returns 1 when the report was
// saved, 0 otherwise.
int ShowProcessingReport(const QcReport& report, const QString& suggestedName, QWidget* parent);

// The window itself. It keeps its own copy of the report; its table reads
// the cells on demand, so a report of 10^5 rows opens at once.
class CDlgProcessingReport : public QDialog {
    Q_OBJECT
public:
    CDlgProcessingReport(QcReport report, QString suggestedName, QWidget* parent = nullptr);

    // Save: asks for the file through the file-picker seam (CSV or text,
    // by the chosen filter or suffix; ".csv" added when there is none) and
    // writes it. A file that cannot be written is told; the window stays.
    // True when the report was written.
    bool OnSave();
    // Writes the report to `path`: text for a ".txt" suffix, CSV otherwise.
    // False (and the user told) when the file cannot be written.
    bool SaveTo(const QString& path);

    bool Saved() const { return m_saved; }
    const QcReport& Report() const { return m_report; }
    QTableView* Table() const { return m_table; }
    QLabel* NotesLabel() const { return m_notes; }

private:
    QcReport m_report;
    QString m_suggested;
    bool m_saved = false;
    QTableView* m_table = nullptr;
    QLabel* m_notes = nullptr;
};

} // namespace zr::proc
