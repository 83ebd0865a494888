#pragma once
// CDlgReadingTie: the entries of the readings tied to a base, laid out by
// kind: the samples' date (or a typed date) and time, the readings, how the
// base occupations are marked (drift), the two base readings (base
// comparison), the base's reading and absolute gravity, or the station's and
// the survey's longitudes (time difference); the output column(s) and the
// lines. OK checks the entries and closes; the caller runs with Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/reference/TieJob.h"

class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgReadingTie : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgReadingTie(ZrDataBase* db, const zr::proc::TieParams& proposed, QWidget* parent = nullptr);

    bool OnOK();
    zr::proc::TieParams Params() const;

    QComboBox* DateCombo() const { return m_date; }
    QLineEdit* TypedDateEdit() const { return m_typedDate; }
    QComboBox* TimeCombo() const { return m_time; }
    QComboBox* ReadingCombo() const { return m_reading; }
    QComboBox* MarkCombo() const { return m_mark; }
    QComboBox* StationCombo() const { return m_station; }
    QLineEdit* BaseNameEdit() const { return m_baseName; }
    QComboBox* FlagCombo() const { return m_flag; }
    QLineEdit* FirstTimeEdit() const { return m_firstTime; }
    QLineEdit* FirstReadingEdit() const { return m_firstReading; }
    QLineEdit* SecondTimeEdit() const { return m_secondTime; }
    QLineEdit* SecondReadingEdit() const { return m_secondReading; }
    QLineEdit* BaseReadingEdit() const { return m_baseReading; }
    QLineEdit* BaseValueEdit() const { return m_baseValue; }
    QLineEdit* StationLongitudeEdit() const { return m_stationLon; }
    QLineEdit* SurveyLongitudeEdit() const { return m_surveyLon; }
    QLineEdit* OutputEdit() const { return m_output; }
    QLineEdit* Output2Edit() const { return m_output2; }

protected:
    void accept() override;

private:
    void onInputChanged();
    void updateEnabled();

    ZrDataBase* m_db = nullptr;
    zr::proc::TieKind m_kind = zr::proc::TieKind::Drift;
    bool m_autoOutput = true;
    bool m_autoOutput2 = true;

    QComboBox* m_date = nullptr;
    QLineEdit* m_typedDate = nullptr;
    QComboBox* m_time = nullptr;
    QComboBox* m_reading = nullptr;
    QComboBox* m_mark = nullptr;
    QComboBox* m_station = nullptr;
    QLineEdit* m_baseName = nullptr;
    QComboBox* m_flag = nullptr;
    QLineEdit* m_firstTime = nullptr;
    QLineEdit* m_firstReading = nullptr;
    QLineEdit* m_secondTime = nullptr;
    QLineEdit* m_secondReading = nullptr;
    QLineEdit* m_baseReading = nullptr;
    QLineEdit* m_baseValue = nullptr;
    QLineEdit* m_stationLon = nullptr;
    QLineEdit* m_surveyLon = nullptr;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_output2 = nullptr;
    QComboBox* m_scope = nullptr;
};
