#pragma once
// Voxel interpolation against scipy: 2 x 10^6 survey-like data points (40,000
// soundings of 50 depths each) interpolated onto 100 x 100 x 50 cells with
// the 200 nearest points and power 2, against scipy's cKDTree (leaf size 10,
// every core) and numpy computing the same float weights from the same data.
// Both sides time the interpolation only (tree, queries, weights; loading the
// data is left out), best of 3 in one run, and both use every core. The
// peer's values on a sample of cells must equal ours.
//
// Needs RunPythonSeconds and BenchWriteNpy (linetools_bench_common.cpp) and
// the library zr_scene3d_voxel_interp.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/linetools_bench_common.h"
#include "bench/linetools_bench_parts.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/interp/VoxelInterpolator.h"

namespace voxelbench {

struct IdwBenchGrid {
    int nx = 100, ny = 100, nz = 50;
    double x0 = 0.0, y0 = 0.0, z0 = -140.0;
    double dx = 50.0, dy = 100.0, dz = 9.0;
};

// 200 east-west lines 50 m apart, 200 soundings 25 m apart on each (a few
// metres off their nominal places, as flown), 50 depths from 2 m to 400 m
// below a gently rolling ground; resistivity of a layered earth with a
// conductive body, as 32-bit floats.
inline void MakeIdwBenchSoundings(zr::scene3d::voxel::VoxelDataPoints& data)
{
    constexpr int kLines = 200, kStations = 200, kDepths = 50;
    std::mt19937_64 rng(5120);
    std::uniform_real_distribution<double> jitter(-3.0, 3.0);
    data.clear();
    data.positions.reserve(std::size_t(kLines) * kStations * kDepths);
    data.values.reserve(std::size_t(kLines) * kStations * kDepths);
    for (int l = 0; l < kLines; ++l)
        for (int s = 0; s < kStations; ++s) {
            const double x = 25.0 * s + 12.5 + jitter(rng);
            const double y = 50.0 * l + 25.0 + jitter(rng);
            const double ground = 300.0 + 20.0 * std::sin(x / 700.0) * std::cos(y / 1100.0);
            for (int k = 0; k < kDepths; ++k) {
                const double depth = 2.0 * std::pow(200.0, double(k) / (kDepths - 1));
                const double ex = (x - 2600.0) / 600.0, ey = (y - 4800.0) / 900.0, ez = (depth - 120.0) / 60.0;
                const double body = std::exp(-(ex * ex + ey * ey + ez * ez));
                const double layer = depth < 30.0 ? 300.0 : (depth < 150.0 ? 60.0 : 900.0);
                data.push_back(x, y, ground - depth, float(layer * (1.0 - 0.95 * body)));
            }
        }
}

} // namespace voxelbench

inline double MeasureIdwVsScipy()
{
    using namespace zr::scene3d::voxel;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "idw: no temporary folder\n");
        return -1.0;
    }
    VoxelDataPoints data;
    voxelbench::MakeIdwBenchSoundings(data);
    const voxelbench::IdwBenchGrid g;
    constexpr int kNeighbours = 200;
    constexpr double kPower = 2.0;

    // The peer's files: one float64 array per axis, the values as float32.
    const std::size_t n = data.size();
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<double> c(n);
        for (std::size_t i = 0; i < n; ++i)
            c[i] = data.positions[i][std::size_t(axis)];
        const QString name = QStringLiteral("idw_%1.npy").arg(QLatin1Char("xyz"[axis]));
        if (!BenchWriteNpy(dir.filePath(name), "<f8", int64_t(n), reinterpret_cast<const char*>(c.data()),
                           int64_t(n * sizeof(double)))) {
            std::fprintf(stderr, "idw: cannot write %s\n", qPrintable(name));
            return -1.0;
        }
    }
    if (!BenchWriteNpy(dir.filePath(QStringLiteral("idw_v.npy")), "<f4", int64_t(n),
                       reinterpret_cast<const char*>(data.values.data()), int64_t(n * sizeof(float)))) {
        std::fprintf(stderr, "idw: cannot write the values\n");
        return -1.0;
    }

    VoxelIdwSettings settings;
    settings.maxSearchPoints = kNeighbours;
    settings.power = kPower;
    VoxelModel model;
    double ours = 1e30;
    for (int rep = 0; rep < 3; ++rep) {
        model = VoxelModel();
        model.nx = g.nx;
        model.ny = g.ny;
        model.nz = g.nz;
        model.x0 = g.x0;
        model.y0 = g.y0;
        model.z0 = g.z0;
        model.dx = g.dx;
        model.dy = g.dy;
        model.dz = g.dz;
        const auto start = std::chrono::steady_clock::now();
        const VoxelInterpStatus status = InterpolateVoxelCells(data, settings, model, {});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != VoxelInterpStatus::Done) {
            std::fprintf(stderr, "idw: our interpolation failed\n");
            return -1.0;
        }
        ours = std::min(ours, seconds);
    }

    const QString folder = QDir(dir.path()).absolutePath() + QLatin1Char('/');
    const QString script =
        QStringLiteral(
            "import numpy as np, time\n"
            "from scipy.spatial import cKDTree\n"
            "d=r'%1'\n"
            "xyz=np.column_stack((np.load(d+'idw_x.npy'),np.load(d+'idw_y.npy'),np.load(d+'idw_z.npy')))\n"
            "v=np.load(d+'idw_v.npy')\n"
            "nx,ny,nz=%2,%3,%4\n"
            "cx=%5+(np.arange(nx)+0.5)*%8\n"
            "cy=%6+(np.arange(ny)+0.5)*%9\n"
            "cz=%7+(np.arange(nz)+0.5)*%10\n"
            "Z,Y,X=np.meshgrid(cz,cy,cx,indexing='ij')\n"
            "q=np.column_stack((X.ravel(),Y.ravel(),Z.ravel()))\n"
            "K=%11; P=%12; CH=20000\n"
            "f001=np.float32(0.01); f099=np.float32(0.99); one=np.float32(1)\n"
            "best=1e30\n"
            "for rep in range(3):\n"
            "    t0=time.perf_counter()\n"
            "    tree=cKDTree(xyz,leafsize=10)\n"
            "    out=np.empty(len(q))\n"
            "    for s in range(0,len(q),CH):\n"
            "        dd,ii=tree.query(q[s:s+CH],k=K,workers=-1)\n"
            "        d2=dd*dd\n"
            "        t=(d2*d2 if P==2.0 else d2**P).astype(np.float32)\n"
            "        off=f001*t.max(axis=1)+f099*t.min(axis=1)\n"
            "        w=one/(off[:,None]+t)\n"
            "        w/=w.sum(axis=1,dtype=np.float32)[:,None]\n"
            "        out[s:s+CH]=(w*v[ii]).sum(axis=1,dtype=np.float32)\n"
            "    best=min(best,time.perf_counter()-t0)\n"
            "sample=np.arange(0,len(q),997)\n"
            "np.savetxt(d+'idw_check.txt',np.column_stack((sample,out[sample])),fmt=['%d','%.9g'])\n"
            "print('seconds=%.6f'%best)\n")
            .arg(folder)
            .arg(g.nx)
            .arg(g.ny)
            .arg(g.nz)
            .arg(g.x0, 0, 'g', 17)
            .arg(g.y0, 0, 'g', 17)
            .arg(g.z0, 0, 'g', 17)
            .arg(g.dx, 0, 'g', 17)
            .arg(g.dy, 0, 'g', 17)
            .arg(g.dz, 0, 'g', 17)
            .arg(kNeighbours)
            .arg(kPower, 0, 'g', 17);
    const double peer = RunPythonSeconds(script);
    if (peer <= 0.0) {
        std::printf("idw: ours %.3f s, the scipy peer could not run\n", ours);
        return -1.0;
    }

    // The peer's cells on the sample: equal to ours up to the order of the
    // float sums (numpy adds pairwise) and the square root cKDTree takes.
    QFile check(dir.filePath(QStringLiteral("idw_check.txt")));
    if (!check.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "idw: the peer wrote no sample\n");
        return -1.0;
    }
    int checked = 0, differ = 0;
    double worst = 0.0;
    while (!check.atEnd()) {
        const QList<QByteArray> f = check.readLine().simplified().split(' ');
        if (f.size() != 2)
            continue;
        bool okIndex = false, okValue = false;
        const qlonglong cell = f[0].toLongLong(&okIndex);
        const double theirs = f[1].toDouble(&okValue);
        if (!okIndex || !okValue || cell < 0 || std::size_t(cell) >= model.Values.size())
            continue;
        const double mine = model.Values[std::size_t(cell)];
        const double rel = std::fabs(mine - theirs) / std::max(1.0, std::fabs(theirs));
        worst = std::max(worst, rel);
        ++checked;
        differ += rel > 1e-4;
    }
    std::printf("idw: %zu points onto %d x %d x %d cells, K %d: ours %.3f s, cKDTree + numpy %.3f s; "
                "%d sample cells checked, %d differ (largest relative difference %.2g)\n",
                n, g.nx, g.ny, g.nz, kNeighbours, ours, peer, checked, differ, worst);
    if (checked == 0 || differ > 0)
        return -1.0;
    return ours / peer;
}
