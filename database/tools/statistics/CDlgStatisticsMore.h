#pragma once
// CDlgStatisticsMore: "Data Column Statistics", the figures of Summary
// Statistics as read-only texts, with "Save Statistics" to a text file.
#include <QString>
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;
struct ZrSummaryStatistics;

class CDlgStatisticsMore : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgStatisticsMore(QWidget* parent = nullptr);

    // Fills the texts: the counts with "%d", the rest with "%f"; a figure
    // that does not exist (no valid value; skewness and kurtosis of equal
    // values) shows "*".
    void SetResult(const QString& dbPath, const QString& column, const ZrSummaryStatistics& stats);

    // The fourteen texts in the order of the dialog.
    QStringList Texts() const;
    // The saved file's text.
    QString ReportText() const;

    // "Save Statistics": asks for the file; written: closes with OK (true).
    // Cancelled or not written: the dialog stays open (false).
    bool OnSaveStatistics();

    static QString FormatFigure(double value);

private:
    QString m_dbPath;
    QLineEdit* m_fields[13] = {};
};
