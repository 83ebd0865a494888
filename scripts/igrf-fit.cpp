// Recovers spherical-harmonic coefficients from field values: reads lines
// "lon lat alt_km X Y Z" (one epoch's field at the same points), fits the
// kFieldCoefficientCount Gauss coefficients by least squares and prints them
// one per line. Built and run by scripts/make-igrf-table.
#include "libs/processing/geomag/IgrfModel.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace zr::geomag;

int main()
{
    std::vector<double> lon, lat, alt, obs;
    double a, b, c, x, y, z;
    while (std::scanf("%lf %lf %lf %lf %lf %lf", &a, &b, &c, &x, &y, &z) == 6) {
        lon.push_back(a);
        lat.push_back(b);
        alt.push_back(c);
        obs.push_back(x);
        obs.push_back(y);
        obs.push_back(z);
    }
    const int K = kFieldCoefficientCount;
    const std::size_t rows = obs.size();
    if (rows < std::size_t(K)) {
        std::fprintf(stderr, "too few points\n");
        return 1;
    }
    // Design matrix column by column: the field of each unit coefficient.
    std::vector<double> design(rows * K);
    std::vector<double> unit(K, 0.0);
    for (int k = 0; k < K; ++k) {
        unit[k] = 1.0;
        for (std::size_t p = 0; p < lon.size(); ++p) {
            const FieldVector v = SynthesizeField(unit, lon[p], lat[p], alt[p]);
            design[(3 * p + 0) * K + k] = v.x;
            design[(3 * p + 1) * K + k] = v.y;
            design[(3 * p + 2) * K + k] = v.z;
        }
        unit[k] = 0.0;
    }
    // Normal equations, solved by Cholesky in long double.
    std::vector<long double> n(std::size_t(K) * K, 0.0L), rhs(K, 0.0L);
    for (std::size_t r = 0; r < rows; ++r) {
        const double* row = &design[r * K];
        for (int i = 0; i < K; ++i) {
            rhs[i] += (long double)row[i] * obs[r];
            for (int j = 0; j <= i; ++j)
                n[i * K + j] += (long double)row[i] * row[j];
        }
    }
    for (int i = 0; i < K; ++i) {
        for (int j = 0; j <= i; ++j) {
            long double s = n[i * K + j];
            for (int k = 0; k < j; ++k)
                s -= n[i * K + k] * n[j * K + k];
            if (i == j) {
                if (s <= 0) {
                    std::fprintf(stderr, "singular system\n");
                    return 1;
                }
                n[i * K + i] = std::sqrt(s);
            } else {
                n[i * K + j] = s / n[j * K + j];
            }
        }
    }
    std::vector<long double> sol(K);
    for (int i = 0; i < K; ++i) {
        long double s = rhs[i];
        for (int k = 0; k < i; ++k)
            s -= n[i * K + k] * sol[k];
        sol[i] = s / n[i * K + i];
    }
    for (int i = K - 1; i >= 0; --i) {
        long double s = sol[i];
        for (int k = i + 1; k < K; ++k)
            s -= n[k * K + i] * sol[k];
        sol[i] = s / n[i * K + i];
    }
    double worst = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        long double s = 0;
        for (int k = 0; k < K; ++k)
            s += design[r * K + k] * sol[k];
        worst = std::fmax(worst, std::fabs(double(s) - obs[r]));
    }
    std::fprintf(stderr, "largest residual %.6f nT\n", worst);
    for (int k = 0; k < K; ++k)
        std::printf("%.6f\n", double(sol[k]));
    return 0;
}
