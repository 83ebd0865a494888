#pragma once
// The Euler commands' parameter dialogs: the derivative grids of a field
// grid (CDlgEulerDerivative), the Euler solutions of a field grid and its
// derivatives (CDlgEulerSolution) and the result filter on a solutions
// database (CDlgEulerFilter). OK checks the entries, naming a wrong one, and
// closes; the caller runs the work with Params(). Nothing runs on exec().
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/euler/EulerWork.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CDlgEulerDerivative : public CZoralDialogEx {
    Q_OBJECT
public:
    // `grids`: the open grids, offered in the input list.
    CDlgEulerDerivative(const QStringList& grids, const zr::proc::EulerDerivativeParams& proposed,
                        QWidget* parent = nullptr);

    bool OnOK();
    zr::proc::EulerDerivativeParams Params() const;

    QComboBox* InputCombo() const { return m_input; }
    QLineEdit* OutputEdit(int k) const { return m_outputs[k]; }

protected:
    void accept() override;

private:
    void onInputChanged();

    QComboBox* m_input = nullptr;
    QLineEdit* m_outputs[zr::proc::kEulerDerivativeCount] = {};
    // Outputs follow the input until the user types one.
    bool m_autoOutputs = true;
};

class CDlgEulerSolution : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgEulerSolution(const QStringList& grids, const zr::proc::EulerSolutionParams& proposed,
                      QWidget* parent = nullptr);

    bool OnOK();
    zr::proc::EulerSolutionParams Params() const;

    QComboBox* FieldCombo() const { return m_field; }
    QComboBox* DerivativeCombo(int k) const { return m_derivatives[k]; }
    QDoubleSpinBox* IndexSpin() const { return m_index; }
    QSpinBox* WindowSpin() const { return m_window; }
    QSpinBox* StepSpin() const { return m_step; }
    QDoubleSpinBox* UncertaintySpin() const { return m_uncertainty; }
    QDoubleSpinBox* DistanceSpin() const { return m_distance; }
    QLineEdit* OutputEdit() const { return m_output; }

protected:
    void accept() override;

private:
    void onFieldChanged();

    QComboBox* m_field = nullptr;
    QComboBox* m_derivatives[3] = {};
    QDoubleSpinBox* m_index = nullptr;
    QSpinBox* m_window = nullptr;
    QSpinBox* m_step = nullptr;
    QDoubleSpinBox* m_uncertainty = nullptr;
    QDoubleSpinBox* m_distance = nullptr;
    QLineEdit* m_output = nullptr;
    bool m_autoOutput = true;
};

class CDlgEulerFilter : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgEulerFilter(const zr::proc::EulerFilterParams& proposed, QWidget* parent = nullptr);

    bool OnOK();
    zr::proc::EulerFilterParams Params() const;

    QDoubleSpinBox* UncertaintySpin() const { return m_uncertainty; }
    QDoubleSpinBox* MinDepthSpin() const { return m_minDepth; }
    QDoubleSpinBox* MaxDepthSpin() const { return m_maxDepth; }

protected:
    void accept() override;

private:
    QDoubleSpinBox* m_uncertainty = nullptr;
    QDoubleSpinBox* m_minDepth = nullptr;
    QDoubleSpinBox* m_maxDepth = nullptr;
};
