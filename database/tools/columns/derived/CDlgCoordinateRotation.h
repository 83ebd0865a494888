#pragma once
// CDlgCoordinateRotation: "Coordinate Rotation". Rotates the X/Y pairs of
// the selected lines about a midpoint by an angle in degrees (clockwise for
// a positive angle, x to the right and y upwards) into two output columns;
// pairs with a missing value are left alone. The launcher refreshes the
// window when it ends with OK. A cancel returns the database to its state
// before the tool (earlier unsaved edits kept).
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgCoordinateRotation : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgCoordinateRotation(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgCoordinateRotation(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: failed checks (including two outputs of one name) or a refused
    // output column keep the dialog open (false); otherwise the pairs are
    // rotated and the dialog closes with OK, also after a cancel.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QLineEdit* MidXEdit() const { return m_midX; }
    QLineEdit* MidYEdit() const { return m_midY; }
    QLineEdit* AngleEdit() const { return m_angle; }
    QComboBox* NewXCombo() const { return m_newX; }
    QComboBox* NewYCombo() const { return m_newY; }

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
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QLineEdit* m_midX = nullptr;
    QLineEdit* m_midY = nullptr;
    QLineEdit* m_angle = nullptr;
    QComboBox* m_newX = nullptr;
    QComboBox* m_newY = nullptr;
};
