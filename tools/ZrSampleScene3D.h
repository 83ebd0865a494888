#pragma once
// The sample 3-D map: a terrain model of the survey area (SampleDEM.grd, a
// native grid of smooth relief a few hundred metres high on the survey
// grid's nodes) shown as a surface coloured by the gridded total field
// (MagSurvey.grd) through the default colour template, placed as the
// surface dialog's Compute places it, with the terrain's labelled contours
// draped on it, two folded horizons under it (Sample.zrface, one layer each)
// and a colour bar of its colours (ZrSampleOverlay3D), saved as Sample.zr3d.
// No GL needed.
#include <QString>

#include <vector>

namespace zr {

struct GridGeometry;

// The terrain model's heights on the nodes of `g` (the survey grid's nodes),
// northernmost row first: the sample drill holes stand on it.
std::vector<double> SampleTerrain(const GridGeometry& g);

// `folder` ends with '/' and holds MagSurvey.grd. False with `error` set
// when a file could not be read or written.
bool WriteSampleScene3D(const QString& folder, QString& error);

} // namespace zr
