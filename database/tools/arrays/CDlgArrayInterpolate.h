#pragma once
// CDlgArrayInterpolate: "Array Data Interpolation". Fills the missing values
// of an array column in place on every selected line, either across the
// array's elements within each row or down each element column, with one of
// four interpolators. A cancel during the run returns the database to its
// state before the tool (earlier unsaved edits kept); the choices are
// remembered either way.
#include <QStringList>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class ZrDataBase;

class CDlgArrayInterpolate : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgArrayInterpolate(ZrDataBase* db, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // The database window's document, busy while the run lasts.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: checks the choices (a failure is told and the dialog stays open:
    // false), fills the array and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* ArrayCombo() const { return m_array; }
    QComboBox* DataTypeCombo() const { return m_type; }
    QComboBox* MethodCombo() const { return m_method; }
    QComboBox* EdgeCombo() const { return m_edge; }

protected:
    void accept() override;

private:
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    const void* m_busyKey = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_array = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_edge = nullptr;
};
