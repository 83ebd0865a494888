#pragma once
// Fixtures of the voxel tests: files laid out byte by byte as other
// programs write them, small models and a scripted progress display.
#include "map/model/MapProgress.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace voxeltest {

using zr::scene3d::voxel::kVoxelNull;
using zr::scene3d::voxel::VoxelModel;

// Little-endian bytes, appended field by field.
class Bytes {
public:
    Bytes& Tag(const char* tag, int width)
    {
        QByteArray b(width, '\0');
        std::memcpy(b.data(), tag, std::min<std::size_t>(std::strlen(tag), std::size_t(width)));
        m_data += b;
        return *this;
    }
    Bytes& Raw(const char* text)
    {
        m_data += QByteArray(text);
        return *this;
    }
    Bytes& Int(std::int32_t v)
    {
        char b[4];
        qToLittleEndian<std::int32_t>(v, b);
        m_data.append(b, 4);
        return *this;
    }
    Bytes& Byte(std::uint8_t v)
    {
        m_data.append(static_cast<char>(v));
        return *this;
    }
    Bytes& Double(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian<quint64>(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    Bytes& Doubles(std::initializer_list<double> values)
    {
        for (double v : values)
            Double(v);
        return *this;
    }
    Bytes& Doubles(const std::vector<double>& values)
    {
        for (double v : values)
            Double(v);
        return *this;
    }
    // surface mode, nx, ny, nz, x0, y0, z0, dx, dy, dz
    Bytes& Header(int mode, int nx, int ny, int nz, double x0, double y0, double z0, double dx, double dy, double dz)
    {
        Int(mode).Int(nx).Int(ny).Int(nz);
        return Doubles({x0, y0, z0, dx, dy, dz});
    }
    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
};

inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A regular model of nx × ny × nz cells at the origin with the given cell
// size, every value from `value(i, j, k)`.
template <typename F>
VoxelModel MakeModel(int nx, int ny, int nz, double cell, F value)
{
    VoxelModel m;
    m.nx = nx;
    m.ny = ny;
    m.nz = nz;
    m.dx = m.dy = m.dz = cell;
    m.AllocateValues(kVoxelNull);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                m.Values[m.Index(i, j, k)] = value(i, j, k);
    m.ComputeRange();
    m.UpdateExtent();
    return m;
}

// A progress display that cancels at its n-th step (counted from 1; 0:
// never) and counts its begins and ends.
class ScriptedProgress : public zr::model::ProgressSink {
public:
    explicit ScriptedProgress(int cancelAtStep) : m_cancelAt(cancelAtStep)
    {
        zr::model::SetGlobalProgressSink(this);
    }
    ~ScriptedProgress() override { zr::model::SetGlobalProgressSink(nullptr); }
    void Begin(int) override { ++begins; }
    bool Step(qint64, qint64) override
    {
        ++steps;
        if (m_cancelAt > 0 && steps >= m_cancelAt)
            m_cancelled = true;
        return !m_cancelled;
    }
    bool Cancelled() const override { return m_cancelled; }
    void End() override
    {
        ++ends;
        m_cancelled = false;
    }
    void SetTitle(const QString& t) override { title = t; }

    int begins = 0, steps = 0, ends = 0;
    QString title;

private:
    int m_cancelAt;
    bool m_cancelled = false;
};

} // namespace voxeltest
