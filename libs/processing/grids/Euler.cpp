#include "libs/processing/grids/Euler.h"

namespace zr::proc {

bool EulerDeconvolution(const RegularGrid&, const RegularGrid&, const RegularGrid&, const RegularGrid&,
                        const EulerOptions&, std::vector<EulerSolution>& out, QString* error,
                        const ProcessingFeedback&)
{
    out.clear();
    if (error)
        *error = QStringLiteral("Euler deconvolution is not built yet.");
    return false;
}

std::vector<EulerSolution> FilterEulerSolutions(const std::vector<EulerSolution>& solutions, const EulerFilter& filter)
{
    std::vector<EulerSolution> kept;
    for (const EulerSolution& s : solutions) {
        if (s.uncertainty > filter.maxUncertainty)
            continue;
        if (filter.minDepth > 0 && s.depth < filter.minDepth)
            continue;
        if (filter.maxDepth > 0 && s.depth > filter.maxDepth)
            continue;
        kept.push_back(s);
    }
    return kept;
}

} // namespace zr::proc
