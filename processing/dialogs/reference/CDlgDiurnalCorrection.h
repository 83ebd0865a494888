#pragma once
// CDlgDiurnalCorrection: the base station(s) and the survey's columns of a
// diurnal correction. The base comes from the open databases (one, or
// several checked for the several-station correction) or, for the artifact
// search, from a file; its columns are named as in the first base. A
// database without a date column takes a typed date. OK checks the entries
// and closes; the caller runs the correction with Params().
// Laid out by kind, the same entries serve matching (no field or datum; the
// base column's name and the result database's file) and the reduction of a
// base file (the base's entries only, with the median window, the spike
// threshold and the interval).
#include <memory>
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/reference/DiurnalJob.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class ZrDataBase;
class CMainFrame;
namespace zrtool {
class ZrSecondDatabase;
}

class CDlgDiurnalCorrection : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgDiurnalCorrection(CMainFrame* frame, ZrDataBase* db, std::vector<ZrDataBase*> candidates,
                          const zr::proc::DiurnalParams& proposed, QWidget* parent = nullptr);
    ~CDlgDiurnalCorrection() override;

    bool OnOK();
    zr::proc::DiurnalParams Params() const;

    QComboBox* BaseCombo() const { return m_base; }
    QListWidget* BaseList() const { return m_baseList; }
    QLineEdit* BaseFileEdit() const { return m_baseFile; }
    QComboBox* BaseDateCombo() const { return m_baseDate; }
    QLineEdit* BaseTypedDateEdit() const { return m_baseTypedDate; }
    QComboBox* BaseTimeCombo() const { return m_baseTime; }
    QComboBox* BaseFieldCombo() const { return m_baseField; }
    QComboBox* DateCombo() const { return m_date; }
    QLineEdit* TypedDateEdit() const { return m_typedDate; }
    QComboBox* TimeCombo() const { return m_time; }
    QComboBox* FieldCombo() const { return m_field; }
    QComboBox* DatumCombo() const { return m_datumMode; }
    QLineEdit* DatumEdit() const { return m_datum; }
    QLineEdit* ToleranceEdit() const { return m_tolerance; }
    QLineEdit* PowerEdit() const { return m_power; }
    QLineEdit* OutputEdit() const { return m_output; }
    QLineEdit* ResultEdit() const { return m_result; }
    QLineEdit* WindowEdit() const { return m_window; }
    QLineEdit* ThresholdEdit() const { return m_threshold; }
    QLineEdit* IntervalEdit() const { return m_interval; }

protected:
    void accept() override;

private:
    void build(const zr::proc::DiurnalParams& p);
    // The base whose columns fill the base combos (the first chosen one).
    ZrDataBase* firstBase();
    void fillBaseColumns();
    void onBrowse();
    void onBrowseResult();
    void onFieldChanged();
    void updateEnabled();

    CMainFrame* m_frame = nullptr;
    ZrDataBase* m_db = nullptr;
    std::vector<ZrDataBase*> m_candidates;
    zr::proc::DiurnalKind m_kind = zr::proc::DiurnalKind::Ground;
    zr::proc::DiurnalParams m_proposed;
    bool m_autoOutput = true;
    // A base read from its file for its column names (artifact search).
    std::unique_ptr<zrtool::ZrSecondDatabase> m_fileBase;

    QComboBox* m_base = nullptr;
    QListWidget* m_baseList = nullptr;
    QLineEdit* m_baseFile = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_baseDate = nullptr;
    QLineEdit* m_baseTypedDate = nullptr;
    QComboBox* m_baseTime = nullptr;
    QComboBox* m_baseField = nullptr;
    QComboBox* m_date = nullptr;
    QLineEdit* m_typedDate = nullptr;
    QComboBox* m_time = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_datumMode = nullptr;
    QLineEdit* m_datum = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QLineEdit* m_power = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
    QLineEdit* m_result = nullptr;
    QPushButton* m_browseResult = nullptr;
    QLineEdit* m_window = nullptr;
    QLineEdit* m_threshold = nullptr;
    QLineEdit* m_interval = nullptr;
};
