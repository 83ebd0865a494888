#pragma once
// Registration files (".gcp") of ground control points, and pictures
// rectified through a thin-plate spline built from those points into a
// GeoTIFF whose extent is the points' extent.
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

    // False when the file does not exist or cannot be read; true otherwise
    // (also without points). The list of other points and the corner flags
    // are cleared first; the image name and the corner values stay until a
    // line of the file replaces them. A point line needs pixel, line, X and Y;
    // a missing Z reads 0, and a line with fewer numbers is ignored.
    bool ReadGcpFile(const QString& path);
    // Appends the points, corners first (LT, RT, RB, LB), then the others in
    // file order. The identifiers and infos are null.
    bool GetGdalGcps(std::vector<GDAL_GCP>& list) const;

    QString imageName;
    std::array<GcpRecord, 4> corners{};
    std::array<bool, 4> cornerPresent{};
    std::vector<GcpRecord> others;
};

// The picture's path up to the last '.' of its file name (a dot in a folder
// name starts no extension), followed by "_Resample.tiff": where a
// rectification writes by default ("D:/img/scan.jpg" gives
// "D:/img/scan_Resample.tiff").
QString RectifiedImagePathFor(const QString& imagePath);
// The registration file looked for beside a picture: the picture's path
// without its extension, followed by ".gcp".
QString RegistrationFileFor(const QString& imagePath);

// The most control points a rectification takes: the spline's system grows
// with the square of their number.
inline constexpr int kGcpMaxPoints = 2000;
// The largest rectified picture, in pixels.
inline constexpr double kGcpMaxOutputPixels = 2147483648.0; // 2^31

// Rectifies `imagePath` into a north-up GeoTIFF (the first image line is the
// largest Y) at `outputPath`; empty asks for the picture's path up to the last
// '.' of its file name followed by "_Resample.tiff", which must be creatable.
// Cell size: the smaller of the X extent over the picture's width and the Y
// extent over its height; output pixel (j, k from the south) is the source
// pixel under map point (xmin + j c, ymin + k c), 255 where that falls outside
// the picture. The samples keep the picture's type. Returns the written path,
// or empty on any failure (a message says why). xmin..ymax receive the extent
// of the points; no georeferencing is stored in the file.
QString RectifyImageByGcps(const GcpSet& set, const QString& imagePath, double& xmin, double& xmax, double& ymin,
                           double& ymax, const QString& outputPath = {});
// The same for a ready list of points, except that row k (from the smallest
// Y) is written at image line k, for coordinates whose vertical axis grows
// downwards.
QString RectifyImageByGdalGcps(const std::vector<GDAL_GCP>& gcps, const QString& imagePath, double& xmin,
                               double& xmax, double& ymin, double& ymax, const QString& outputPath = {});

} // namespace zr::mapimport
