#pragma once
// "New Local Transformation": the user names a regional datum of an
// ellipsoid and gives its shift to WGS 84, by three translations or by seven
// factors (three translations, three rotations and a scale, which is never
// 0). The dialog only builds the definition "towgs84=dX,dY,dZ[,Rx,Ry,Rz,S]"
// from the texts as typed; the chooser stores it.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <array>

class CProjectionTable;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CNewLocalTransformDlg : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kFactors = 7;  // dX dY dZ Rx Ry Rz scale
    enum ParamType : int { kThreeFactor = 0, kSevenFactor = 1 };

    // `table` null takes CProjectionTable::instance().
    explicit CNewLocalTransformDlg(CProjectionTable* table = nullptr, QWidget* parent = nullptr);

    // In: set before OnInitDialog.
    QString m_strEllipsoidKey;
    QString m_strDefinition;  // in: the definition to start from; out: the one built on OK
    // Out after OK.
    QString m_strName;
    bool m_bOverwrite = false;

    // Fills the fields from m_strDefinition; runs once (also when first shown).
    void OnInitDialog();
    void OnParamTypeChanged();
    // Checks the fields and builds the definition; false keeps the dialog open.
    bool OnOK();

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* TypeCombo() const { return m_typeCombo; }
    QLineEdit* FactorEdit(int i) const { return m_factorEdits[static_cast<size_t>(i)]; }
    QLabel* FactorMark(int i) const { return m_factorMarks[static_cast<size_t>(i)]; }
    QLabel* NameMark() const { return m_nameMark; }
    QGroupBox* RotationGroup() const { return m_rotationGroup; }
    QGroupBox* ScaleGroup() const { return m_scaleGroup; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool CheckInput();

    CProjectionTable* m_table = nullptr;
    bool m_initialised = false;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_nameMark = nullptr;
    QComboBox* m_typeCombo = nullptr;
    std::array<QLineEdit*, kFactors> m_factorEdits{};
    std::array<QLabel*, kFactors> m_factorMarks{};
    QGroupBox* m_rotationGroup = nullptr;
    QGroupBox* m_scaleGroup = nullptr;
};
