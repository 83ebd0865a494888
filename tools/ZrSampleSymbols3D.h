#pragma once
// The symbol plot of the sample 3-D map: every fourth reading of the
// survey database (MagSurvey.zdb) as a sphere of 8 m radius at its
// elevation, coloured by the total field through the default colour
// template with histogram equalisation, as the "3D Symbol Map" dialog makes
// it. The spheres share the
// terrain's vertical placement and float above its highest point, where the
// relief hides none of them. No GL needed.
#include <QString>

namespace zr {
namespace scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace scene3d

// `folder` ends with '/' and holds MagSurvey.zdb; `table` is the colour
// template. False with `error` set when the database cannot be read.
bool AddSampleSymbolPlot(const QString& folder, const QString& table, const scene3d::C3DSurface& terrain,
                         scene3d::Zr3DBase& scene, QString& error);

} // namespace zr
