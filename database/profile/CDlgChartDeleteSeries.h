#pragma once
// CDlgChartDeleteSeries: "Remove Profile Curve". The caller gives the entry
// texts (one per curve group), runs the dialog and, after OK, reads the
// positions of the entries chosen.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QStringList>

#include <vector>

class QListWidget;

class CDlgChartDeleteSeries : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgChartDeleteSeries(const QStringList& entries, QWidget* parent = nullptr);

    // Positions of the chosen entries, ascending; filled by OK.
    const std::vector<int>& ChosenIndices() const { return m_chosen; }
    QListWidget* List() const { return m_list; }

    // Closes with OK when at least one entry is selected; with none the
    // dialog stays open (false).
    bool OnOK();

private:
    QStringList m_entries;
    std::vector<int> m_chosen;
    QListWidget* m_list = nullptr;
};
