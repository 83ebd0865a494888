#pragma once
// "New Projection Method": the user names a projected coordinate system and
// gives its projection type, unit of length and parameter values. The
// dialog hands back a partly filled system row, the projection type, the
// unit factor and the (parameter key, value) pairs; the chooser builds the
// proj4 text and stores the system.
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/geodesy/GeoRecords.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

class CProjectionTable;
class QComboBox;
class QLabel;
class QLineEdit;

class NewProjectionMethodDlg : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kParamRows = 8;

    // `proj4` may be empty; `table` null takes CProjectionTable::instance().
    explicit NewProjectionMethodDlg(const QString& proj4 = QString(), CProjectionTable* table = nullptr,
                                    QWidget* parent = nullptr);

    // Out after OK.
    Srs m_srs;
    Projection m_projection;  // also the type shown while the dialog runs
    QString m_strUnitFactor;
    std::vector<std::pair<QString, QString>> m_paramValues;
    bool m_bOverwrite = false;

    void OnInitDialog();
    void OnTypeChanged();
    // UTM: the zone and the central meridian follow each other when either
    // edit is left; a value out of range is put back to the last good one.
    void OnZoneEditDone();
    void OnMeridianEditDone();
    bool OnOK();

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* UnitCombo() const { return m_unitCombo; }
    QComboBox* TypeCombo() const { return m_typeCombo; }
    QLabel* RowLabel(int row) const { return m_rowLabels[static_cast<size_t>(row)]; }
    QLineEdit* RowEdit(int row) const { return m_rowEdits[static_cast<size_t>(row)]; }
    QLabel* RowMark(int row) const { return m_rowMarks[static_cast<size_t>(row)]; }
    QLabel* NameMark() const { return m_nameMark; }
    const std::vector<std::pair<QString, QString>>& Dictionary() const { return m_dictionary; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CProjectionTable& Table();
    void ApplyType(bool withDefaults, const class CProj4ParamAnalysis* given);
    bool IsUtm() const { return m_projection.acronym == QLatin1String("utm"); }
    bool CheckInput();

    CProjectionTable* m_table = nullptr;
    QString m_givenText;
    bool m_initialised = false;
    std::vector<std::pair<QString, QString>> m_dictionary;
    QString m_lastZone;
    QString m_lastMeridian;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_nameMark = nullptr;
    QComboBox* m_unitCombo = nullptr;
    QComboBox* m_typeCombo = nullptr;
    std::array<QLabel*, kParamRows> m_rowLabels{};
    std::array<QLineEdit*, kParamRows> m_rowEdits{};
    std::array<QLabel*, kParamRows> m_rowMarks{};
};
