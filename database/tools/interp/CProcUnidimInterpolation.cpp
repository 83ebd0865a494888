/*
 * Holds the bisection and the tridiagonal elimination that the interpolator templates run on their
 * sample arrays.
 */
#include "CProcUnidimInterpolation.h"

namespace zrinterp {

int UpperBoundIndex(const double* ascending, int count, double value)
{
    if (ascending == nullptr || count <= 0)
        return 0;
    int lo = 0;
    int hi = count;
    // Entries below lo are at most value and entries from hi on are greater, so 3 in {1, 3, 3, 5}
    // ends at index 3.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (value < ascending[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void SolveTridiagonal(int m, const double* lower, double* diag, double* upper, double* rhs)
{
    if (m <= 0)
        return;
    for (int i = 0; i + 1 < m; ++i) {
        upper[i] = upper[i] / diag[i];
        diag[i + 1] = diag[i + 1] - upper[i] * lower[i];
    }
    rhs[0] = rhs[0] / diag[0];
    for (int i = 1; i < m; ++i)
        rhs[i] = (rhs[i] - rhs[i - 1] * lower[i - 1]) / diag[i];
    for (int i = m - 2; i >= 0; --i)
        rhs[i] = rhs[i] - upper[i] * rhs[i + 1];
}

} // namespace zrinterp
