#pragma once
// CDlgInterpolateDummies: "Data Interpolation". Fills the missing values of
// one column into an output column on every selected line, along the sample
// index, by a linear, cubic-spline, Akima or nearest-neighbour fit, and on
// request extrapolates the missing values at both ends of each line. A cancel
// during the run returns the database to its state before the tool (the
// output column it added included, earlier unsaved edits kept).
#include <QStringList>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class ZrDataBase;

class CDlgInterpolateDummies : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the database window's spreadsheet view (its database is used).
    explicit CDlgInterpolateDummies(CDlgGridView* view, QWidget* parent = nullptr);
    // Over a database without a view (nothing is refreshed after the run).
    explicit CDlgInterpolateDummies(ZrDataBase* db, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: checks the choices (a failure is told and the dialog stays open:
    // false), runs the interpolation, and closes with OK. After a run the
    // remembered inputs are written unless the user cancelled, in which case
    // the database is restored (WasCancelled).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* InputCombo() const { return m_input; }
    QComboBox* OutputCombo() const { return m_output; }
    QComboBox* MethodCombo() const { return m_method; }
    QComboBox* EdgeCombo() const { return m_edge; }

    // The method texts in combo order.
    static QStringList MethodTexts();

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_input = nullptr;
    QComboBox* m_output = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_edge = nullptr;
};
