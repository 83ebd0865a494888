#pragma once
// Registration files (".gcp") of ground control points, and pictures
// rectified through a thin-plate spline built from those points into a
// north-up GeoTIFF whose extent is the points' extent.
#include <QString>

#include <gdal.h>

#include <array>
#include <vector>

namespace zr::mapimport {

// One control point: a pixel position of the picture and its map position.
struct GcpRecord {
    double pixel = 0.0;
    double line = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class GcpSet {
public:
    enum Corner { LT = 0, RT = 1, RB = 2, LB = 3 };

    // False when the file does not exist; true otherwise (also without points).
    bool ReadGcpFile(const QString& path);
    // Appends the points, corners first (LT, RT, RB, LB), then the others in
    // file order. The identifiers and infos are null.
    bool GetGdalGcps(std::vector<GDAL_GCP>& list) const;

    QString imageName;
    std::array<GcpRecord, 4> corners{};
    std::array<bool, 4> cornerPresent{};
    std::vector<GcpRecord> others;
};

// Rectifies `imagePath` into `outputPath` (empty: the picture's path up to
// its last '.' followed by "_Resample.tiff"). The written path, or empty on
// any failure (a message says why); the extent of the points comes back in
// xmin..ymax.
QString RectifyImageByGcps(const GcpSet& set, const QString& imagePath, double& xmin, double& xmax, double& ymin,
                           double& ymax, const QString& outputPath = {});
// The same for a ready list of points.
QString RectifyImageByGdalGcps(const std::vector<GDAL_GCP>& gcps, const QString& imagePath, double& xmin,
                               double& xmax, double& ymin, double& ymax, const QString& outputPath = {});

} // namespace zr::mapimport
