#include "libs/processing/grids/GridDerivatives.h"

namespace zr::proc {

bool VerticalDerivative(const RegularGrid&, double, RegularGrid&, const GridDerivativeOptions&, QString* error,
                        const ProcessingFeedback&)
{
    if (error)
        *error = QStringLiteral("Grid derivatives are not built yet.");
    return false;
}

bool ComputeGridDerivatives(const RegularGrid&, GridDerivativeSet&, const GridDerivativeOptions&, QString* error,
                            const ProcessingFeedback&)
{
    if (error)
        *error = QStringLiteral("Grid derivatives are not built yet.");
    return false;
}

} // namespace zr::proc
