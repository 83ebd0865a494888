#pragma once
// The kernels' dialog functions: installed into the processing registry, one
// function per kernel family, dispatching on the row's preset.
#include <QString>

#include <functional>

class QDialog;

namespace zr::proc {

struct ProcCall;

// Installs the kernel families built so far into ProcessingRegistry.
void InstallProcessingDialogs();

struct ProcCall;
// Shows a function's parameter dialog captioned with the command's text and
// waits for it (a function answers its command only once it has run). True
// when the user pressed OK.
bool RunProcessingDialog(QDialog& dialog, const ProcCall& call);

// What the profile-filter dialog asks for.
struct ProfileFilterParams {
    int variant = 0;            // ProfileFilterVariant (the artifact preset removed)
    QString input;              // input column (a numeric or array column)
    QString output;             // output column (regional: the regional field)
    QString output2;            // regional: the residual; track fitting: fitted Y
    QString inputY;             // track fitting: the Y column (input is X)
    int scope = 2;              // zrtool::ZrLineScope; all lines by default
    int window = 11;            // samples (moving average, curve smoothing)
    bool windowInMetres = false;
    double windowMetres = 0;
    int order = 2;              // curve smoothing: polynomial order; regional: its order
    int passes = 1;             // curve smoothing
    double factor = 1;          // smoothing spline
};

// Tests and the benchmark answer the profile-filter dialog through this seam:
// given the dialog's proposed parameters, fill them and return true for OK,
// false for Cancel. Outputs left as proposed follow the answered parameters
// (as the dialog's do). Empty: the dialog is shown.
using ProfileFilterAnswer = std::function<bool(ProfileFilterParams&)>;
void SetProfileFilterAnswer(ProfileFilterAnswer answer);

// The function of the profile-filter rows (Kernel::ProfileFilters): asks the
// parameters (the dialog, or the answer seam), -1 on Cancel; then filters the
// lines of call.db. 0 when the lines were filtered, -1 when the run was
// refused, cancelled or failed (the database as it was).
int RunProfileFilter(ProcCall& call);

} // namespace zr::proc
