#include "coords/chooser/ZrCoordSystemChooser.h"

namespace zr {

std::optional<CoordSystemChoice> ChooseCoordinateSystem(const CoordSystemChoice&,
                                                       const CoordSystemChooserOptions&, QWidget*)
{
    return std::nullopt;
}

} // namespace zr
