#include "map/model/import/GcpRectify.h"

namespace zr::mapimport {

bool GcpSet::ReadGcpFile(const QString& path)
{
    (void)path;
    return false;
}

bool GcpSet::GetGdalGcps(std::vector<GDAL_GCP>& list) const
{
    (void)list;
    return true;
}

QString RectifyImageByGcps(const GcpSet& set, const QString& imagePath, double& xmin, double& xmax, double& ymin,
                           double& ymax, const QString& outputPath)
{
    std::vector<GDAL_GCP> gcps;
    set.GetGdalGcps(gcps);
    return RectifyImageByGdalGcps(gcps, imagePath, xmin, xmax, ymin, ymax, outputPath);
}

QString RectifyImageByGdalGcps(const std::vector<GDAL_GCP>& gcps, const QString& imagePath, double& xmin,
                               double& xmax, double& ymin, double& ymax, const QString& outputPath)
{
    (void)gcps;
    (void)imagePath;
    (void)outputPath;
    xmin = xmax = ymin = ymax = 0.0;
    return {};
}

} // namespace zr::mapimport
