#pragma once
// The series and strata dialog: a table of series (name, relation erode or
// onlap), the strata of the chosen series (name, colour), the faults (name,
// finite flag), each with add, remove, up and down, and the flag that lists
// the column from the bottom. It edits a copy; OK checks the names (not
// empty, unique) and writes the copy into the model.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QVBoxLayout;
class QTableWidget;

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

struct GmStratumRow {
    QString name;
    QString originalName; // the name in the model, empty for a new one
    std::uint32_t colour = 0;
};
struct GmSeriesRow {
    QString name;
    QString originalName;
    bool onlap = false;
    std::vector<GmStratumRow> strata; // youngest first
};
struct GmFaultRow {
    QString name;
    QString originalName;
    bool finite = false;
};

class CDlgGeoModelStrata : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelStrata(strata::ZrGeoModelBase& model, QWidget* parent = nullptr);
    ~CDlgGeoModelStrata() override;

    // The copy being edited, youngest series first.
    std::vector<GmSeriesRow>& SeriesRows() { return m_series; }
    std::vector<GmFaultRow>& FaultRows() { return m_faults; }
    QTableWidget* SeriesTable() const { return m_seriesTable; }
    QTableWidget* StrataTable() const { return m_strataTable; }
    QTableWidget* FaultTable() const { return m_faultTable; }
    QCheckBox* BottomCheck() const { return m_bottom; }

    // Editing by position in the copy (not the shown rows).
    void AddSeries();
    void RemoveSeries(int index);
    void MoveSeries(int index, int delta); // delta -1: younger
    void AddStratum(int series);
    void RemoveStratum(int series, int index);
    void MoveStratum(int series, int index, int delta);
    void AddFault();
    void RemoveFault(int index);
    void MoveFault(int index, int delta);
    void SetCurrentSeries(int index);
    int CurrentSeries() const { return m_current; }
    // Shows the copy again in the tables.
    void RefreshTables();

    // The OK step: false (dialog open, user told) on an empty or repeated
    // name or a series without strata; else writes the model when anything
    // changed and accepts.
    bool TryAccept();
    // After OK: whether the model was changed.
    bool Changed() const { return m_changed; }

private:
    int ShownToIndex(int row, int count) const;
    void OnSeriesEdited(int row, int column);
    void OnStrataEdited(int row, int column);
    void OnFaultEdited(int row, int column);
    void PickStratumColour(int index);
    void ButtonRow(QVBoxLayout* column, const std::function<void()>& add, const std::function<void()>& remove,
                   const std::function<void(int)>& move, const QString& what);
    bool FocusName(QTableWidget* table, int row);

    strata::ZrGeoModelBase& m_model;
    std::vector<GmSeriesRow> m_series;
    std::vector<GmFaultRow> m_faults;
    int m_current = -1;
    bool m_filling = false;
    bool m_changed = false;
    QTableWidget* m_seriesTable = nullptr;
    QTableWidget* m_strataTable = nullptr;
    QTableWidget* m_faultTable = nullptr;
    QCheckBox* m_bottom = nullptr;
};

} // namespace zr::geomodel
