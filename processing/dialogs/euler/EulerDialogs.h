#pragma once
// The Euler functions of the processing registry (Kernel::Euler):
// "Calculate Grid Derivative" (DerivationDlg), "Euler Inversion Calculation"
// (SolutionDlg) and "Result Filter" (AdvancedDlg), with the seams through
// which tests answer their dialogs.
#include <functional>

#include "processing/dialogs/euler/EulerWork.h"

namespace zr::proc {

struct ProcCall;

// Given the proposed parameters, fill them and return true for OK, false
// for Cancel. Empty: the dialog is shown.
using EulerDerivativeAnswer = std::function<bool(EulerDerivativeParams&)>;
using EulerSolutionAnswer = std::function<bool(EulerSolutionParams&)>;
using EulerFilterAnswer = std::function<bool(EulerFilterParams&)>;
void SetEulerDerivativeAnswer(EulerDerivativeAnswer answer);
void SetEulerSolutionAnswer(EulerSolutionAnswer answer);
void SetEulerFilterAnswer(EulerFilterAnswer answer);

// The derivative grids of the chosen field grid, written and listed in
// call.derivative[0..3] (x, y, z, total gradient); the settings remember
// them as the Euler step's inputs. -1 when cancelled or failed.
int RunEulerDerivative(ProcCall& call);
// The solutions database of the chosen grids, its path in call.result[0].
int RunEulerSolution(ProcCall& call);
// The result filter on call.db, in place (inside the call's tool run).
int RunEulerFilter(ProcCall& call);
// Dispatches on call.function->name.
int RunEuler(ProcCall& call);

} // namespace zr::proc
