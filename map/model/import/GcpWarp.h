#pragma once
// The row engine of the rectification: output rows mapped back into the
// picture through the thin-plate spline (one transform call per row), the
// source pixels read per block of rows from the window those rows span, and
// the rows written into an already created output picture. Row blocks run on
// several threads, each with its own picture handle, spline and contiguous
// run of rows; one thread at a time writes.
#include <QByteArray>
#include <QString>

#include <gdal.h>

#include <vector>

namespace zr::mapimport {

struct GcpWarpJob {
    std::vector<GDAL_GCP> gcps;
    QByteArray sourcePath; // as GDAL opens it; every worker opens its own handle
    int sourceWidth = 0;
    int sourceHeight = 0;
    int bands = 0;
    GDALDataType type = GDT_Byte;
    // Output row k (from the south) samples the map points y = ymin + k cell,
    // x = xmin + j cell for j in [0, columns).
    double xmin = 0.0;
    double ymin = 0.0;
    double cell = 1.0;
    int columns = 0;
    int rows = 0;
    // True: row k goes to image line rows - 1 - k (the first line is the
    // north); false: row k goes to line k.
    bool northUp = true;
    // Worker threads; 0 picks from the processor count.
    int threads = 0;
};

// Fills every line of `output` (columns x rows, `bands` bands of `type`).
// False with GDAL's reason in `error` when a read, a write or a worker's
// setup failed; the output is then incomplete.
bool GcpWarpRows(const GcpWarpJob& job, GDALDatasetH output, QString& error);

} // namespace zr::mapimport
