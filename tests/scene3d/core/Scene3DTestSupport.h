#pragma once
// A small layer class for the scene and file tests, registered for a few
// codes, and a writer of raw little-endian bytes that builds fixture files
// field by field, independent of the program's own writers.
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

// Readable failures for text comparisons.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace scene3d_test {

// Stores one int after the base record. A stored payload of -1 makes the
// reader report failure (the way a layer's reader stops on data it cannot
// use); -2 throws bad schema.
class TestLayer : public zr::scene3d::C3DLayer {
public:
    explicit TestLayer(int code) : C3DLayer(code) {}
    bool Serialize(CArchive& ar) override
    {
        if (!C3DLayer::Serialize(ar))
            return false;
        if (ar.IsStoring()) {
            ar << Payload;
            return true;
        }
        ar >> Payload;
        if (Payload == -2)
            throw CArchiveException(CArchiveException::badSchema, QStringLiteral("test layer"));
        return Payload != -1;
    }
    zr::scene3d::D3DBox GetExtent() const override
    {
        return zr::scene3d::Layer3DIsOverlay(LayerType) ? Extent : MappedExtent();
    }
    void Draw(const zr::scene3d::D3Point&) override { ++DrawCount; }

    std::int32_t Payload = 0;
    int DrawCount = 0;
};

// The codes the tests give a class: surface, symbol plot, contour, both
// legends, drill trace, vector body, north arrow. Every other code stays
// without one.
inline const std::vector<int>& TestLayerCodes()
{
    static const std::vector<int> codes = {0, 1, 2, 9, 10, 13, 16, 20};
    return codes;
}

inline void RegisterTestLayers()
{
    for (int code : TestLayerCodes())
        zr::scene3d::Zr3DBase::RegisterLayerType(code, [](int c) { return std::make_unique<TestLayer>(c); });
}

inline std::unique_ptr<TestLayer> MakeLayer(int code, const QString& name)
{
    auto layer = std::make_unique<TestLayer>(code);
    layer->Name = name;
    return layer;
}

// Bytes as the Windows program lays them out: little-endian scalars, bool
// one byte, strings with a one-byte length prefix (short ASCII only).
class RawBytes {
public:
    RawBytes& I32(std::int32_t v) { return Put(qToLittleEndian(v)); }
    RawBytes& F32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return Put(qToLittleEndian(bits));
    }
    RawBytes& F64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return Put(qToLittleEndian(bits));
    }
    RawBytes& Bool(bool v) { return Put(static_cast<std::uint8_t>(v ? 1 : 0)); }
    RawBytes& Str(const char* s)
    {
        const auto n = static_cast<std::uint8_t>(std::strlen(s));
        m_bytes.append(static_cast<char>(n));
        m_bytes.append(s, n);
        return *this;
    }
    RawBytes& F64s(std::initializer_list<double> values)
    {
        for (double v : values)
            F64(v);
        return *this;
    }
    // A base layer record of version "3DLayer_1.0.0" (no vertical fields)
    // or 1.1.0 (with them), under the given tag.
    RawBytes& LayerRecord(const char* tag, const char* name, int code, float opacity, int visible,
                          bool verticalFields)
    {
        Str(tag).Str(name).I32(code).F32(opacity).I32(visible).F64s({10, 0, 20, 5, 30, 1});
        if (verticalFields)
            F32(5).F32(1).F32(2).F64(0.25).F64(0.75);
        return *this;
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    template <class T>
    RawBytes& Put(T v)
    {
        m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    QByteArray m_bytes;
};

} // namespace scene3d_test
