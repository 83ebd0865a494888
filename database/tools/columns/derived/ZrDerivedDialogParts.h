#pragma once
// The pieces the derived-column dialogs are built of: a form of labelled
// rows (labels right-aligned, each the buddy of its control, so the input
// checks name the control by its label) and the OK / Cancel / Help buttons
// with icons and tips.
#include <QString>

class CZoralDialogEx;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace zrderived {

class ZrDerivedForm {
public:
    explicit ZrDerivedForm(CZoralDialogEx* dialog);

    // A drop-down list (or an editable combo) on a new row.
    QComboBox* Combo(const QString& label, int controlId, const QString& tip, bool editable = false);
    // A one-line edit on a new row.
    QLineEdit* Edit(const QString& label, int controlId, const QString& tip);
    // Lays out the rows above the buttons, which run the dialog's accept,
    // reject and help. `okTip` says what OK does.
    QDialogButtonBox* Finish(const QString& okTip);

private:
    void addRow(const QString& label, QWidget* control, int controlId, const QString& tip);

    CZoralDialogEx* m_dialog;
    QGridLayout* m_grid;
    int m_row = 0;
};

} // namespace zrderived
