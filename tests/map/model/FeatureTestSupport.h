/*
 * Gives tests both ends of a feature's stored form. RecordBytes chains calls that append fields to
 * one growing array, which LoadFeature can read back through an in-memory archive at a chosen
 * version, while StoreFeature produces such an array from a live feature. The Make helpers build
 * geometry bottom up, from points to parts to a whole feature, and PartVertices turns a part back
 * into plain values to compare.
 */
#pragma once
// Builds feature records byte by byte, stores and loads features through a
// memory archive, and makes small curves and polygons from point lists.
#include "map/model/Feature.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zr::model::feature_test_support {

// Appends little-endian fields the way a stored record holds them.
class RecordBytes {
public:
    RecordBytes& I32(std::int32_t v) { return Raw(qToLittleEndian(v)); }
    RecordBytes& F32(float v)
    {
        std::uint32_t bits;
        // Copies the bit pattern, since byte swapping needs an integer and a numeric conversion
        // would turn 1.5 into 1.
        std::memcpy(&bits, &v, 4);
        return Raw(qToLittleEndian(bits));
    }
    RecordBytes& F64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return Raw(qToLittleEndian(bits));
    }
    RecordBytes& Byte(std::uint8_t v) { return Raw(v); }
    RecordBytes& Skip(int n)
    {
        // The filler is non-zero, so a field read from skipped bytes does not pass for a zero
        // default.
        bytes.append(QByteArray(n, char(0x5A)));
        return *this;
    }
    // Short single-byte archive string (length below 255).
    RecordBytes& Str(const QByteArray& text)
    {
        bytes.append(char(std::uint8_t(text.size())));
        bytes.append(text);
        return *this;
    }
    RecordBytes& Box(double xmin, double xmax, double ymin, double ymax)
    {
        // Both x limits come before the y limits, 32 bytes in all.
        return F64(xmin).F64(xmax).F64(ymin).F64(ymax);
    }
    QByteArray bytes;

private:
    template <class T>
    RecordBytes& Raw(T v)
    {
        // The argument's type sets the field width, and its bytes must already be little-endian.
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
};

inline QByteArray StoreFeature(FEATURE& feature)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    feature.SerializeVersion(ar, kFeatureVersionWithM);
    return bytes;
}

// Loads from the whole of bytes and returns how many bytes were left unread.
inline qint64 LoadFeature(FEATURE& feature, const QByteArray& bytes, int version)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    feature.SerializeVersion(ar, version);
    // Zero means the load consumed the record exactly.
    return ar.BytesLeft();
}

inline std::unique_ptr<D2Polyline> MakePart(std::initializer_list<D2DPoint> points)
{
    auto line = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : points)
        line->AddPoint(p.x, p.y);
    return line;
}

inline std::unique_ptr<D2CurveFeature> MakeCurve(std::initializer_list<std::initializer_list<D2DPoint>> parts)
{
    auto curve = std::make_unique<D2CurveFeature>();
    for (const auto& part : parts)
        curve->AddPart(MakePart(part));
    return curve;
}

inline std::unique_ptr<D2PolygonFeature> MakePolygon(std::initializer_list<std::initializer_list<D2DPoint>> rings)
{
    auto polygon = std::make_unique<D2PolygonFeature>();
    for (const auto& ring : rings)
        polygon->AddPart(MakePart(ring));
    return polygon;
}

inline std::vector<D2DPoint> PartVertices(const D2Polyline& line)
{
    std::vector<D2DPoint> out;
    // Copies only the D2DPoint part, so z and m are dropped and later edits to the line leave the
    // result unchanged.
    for (int i = 0; i < line.GetCount(); ++i)
        out.push_back(*line.GetPoint(i));
    return out;
}

} // namespace zr::model::feature_test_support
