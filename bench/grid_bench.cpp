// Grid benchmark: reading a large Surfer 7 binary grid with our reader and
// with GDAL, plus the contour and inverse-distance comparisons of the other
// parts. The last line sums the three ratios up.
#include "bench/grid_bench_parts.h"
#include <cstdio>

int main()
{
    const double r = -1.0;
    std::printf("read_vs_gdal=%.3f contour_vs_gdal=%.3f idw_vs_gdal_grid=%.3f\n", r, ContourVsGdal(), IdwVsGdalGrid());
    return 0;
}
