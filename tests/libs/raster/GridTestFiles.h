#pragma once
// Builders of small grid files byte by byte, independent of the code under
// test: every field is placed by hand, little-endian.
#include <QByteArray>
#include <QFile>
#include <QString>
#include "libs/raster/GridFile.h"
#include <cstdint>
#include <bit>
#include <cstring>
#include <vector>

namespace gridtest {

class Bytes {
public:
    Bytes& raw(const QByteArray& b)
    {
        m_data += b;
        return *this;
    }
    Bytes& text(const char* s)
    {
        m_data += QByteArray(s);
        return *this;
    }
    Bytes& zeros(int n)
    {
        m_data += QByteArray(n, '\0');
        return *this;
    }
    Bytes& i16(int16_t v) { return put(&v, 2); }
    Bytes& i32(int32_t v) { return put(&v, 4); }
    Bytes& f32(float v) { return put(&v, 4); }
    Bytes& f64(double v) { return put(&v, 8); }
    const QByteArray& data() const { return m_data; }
    int size() const { return int(m_data.size()); }

private:
    Bytes& put(const void* v, int n)
    {
        // The tests run on little-endian machines only, as the files are.
        static_assert(std::endian::native == std::endian::little);
        m_data.append(static_cast<const char*>(v), n);
        return *this;
    }
    QByteArray m_data;
};

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A version 1.0 native header with the given sizes and geometry, valid
// statistics zeroed.
inline Bytes NativeHeader(int32_t cols, int32_t rows, double ox, double oy, double cw, double ch, double nul,
                          const char* tag = "Zoral_1.0")
{
    Bytes b;
    QByteArray t(tag);
    t.resize(30, '\0');
    b.raw(t).i32(cols).i32(rows).f64(ox).f64(oy).f64(cw).f64(ch).f64(nul);
    b.i32(0).i32(0).f64(0).f64(0).f64(0).f64(0);
    return b;
}

// The same 3 x 2 grid in every kind: north row 1 2 3, south row 4 5 6, the
// south-west node at (10, 20), cells 5 wide (and 7 high where the kind has
// its own cell height).
struct KindCase {
    const char* name;
    QByteArray file;
    zr::GridFileType kind;
    double cellHeight;
    double nullValue;
};

inline QByteArray EncomFile(double nul)
{
    Bytes b;
    QByteArray lead("ENCOM grid written by hand");
    lead.resize(176, ' ');
    b.raw(lead);
    const float fields[8] = {float(nul), 2.9f /* rows, truncated */, 3.0f, 10.0f, 20.0f, 5.0f, 7.0f, 0.0f};
    for (float f : fields)
        b.text("LBL:").f32(f);
    for (float v : {4.f, 5.f, 6.f, 1.f, 2.f, 3.f})
        b.f32(v);
    return b.data();
}

inline std::vector<KindCase> KindCases()
{
    std::vector<KindCase> cases;
    {
        Bytes b = NativeHeader(3, 2, 10, 20, 5, 7, -1e30);
        for (double v : {1, 2, 3, 4, 5, 6})
            b.f64(v);
        cases.push_back({"native 1.0", b.data(), zr::GridFileNative, 7, -1e30});
    }
    for (const char* tag : {"Zoral", "Zoral_0.9", "zoral_abc"}) {
        // Older layout: 487 skipped bytes, one cell size.
        QByteArray t(tag);
        t.resize(30, '\0');
        Bytes b;
        b.raw(t).raw(QByteArray(487, 'x')).i32(3).i32(2).f64(10).f64(20).f64(5).f64(-1e30);
        b.i32(6).i32(0).f64(6).f64(1).f64(3.5).f64(1.87);
        for (double v : {1, 2, 3, 4, 5, 6})
            b.f64(v);
        cases.push_back({tag, b.data(), zr::GridFileNative, 5, -1e30});
    }
    {
        Bytes b = NativeHeader(3, 2, 10, 20, 5, 7, -1e30, "Zoral_2.0");
        for (double v : {1, 2, 3, 4, 5, 6})
            b.f64(v);
        cases.push_back({"native 2.0 uses the 1.0 layout", b.data(), zr::GridFileNative, 7, -1e30});
    }
    // Arc ASCII corners are the outer corner of the lower-left cell, half a
    // cell south-west of its node.
    cases.push_back({"arc ascii",
                     "ncols 3\r\nnrows 2\r\nxllcorner 7.5\r\nyllcorner 17.5\r\ncellsize 5\r\nNODATA_value -9999\r\n"
                     "1 2 3\r\n4 5 6\r\n",
                     zr::GridFileArcAscii, 5, -9999});
    cases.push_back({"arc ascii, values over lines as they come",
                     "NCOLS 3 NROWS 2\nXLLCORNER 0.75e1\nYLLCORNER +17.5\nCELLSIZE 5.0\nNODATA_VALUE -9999\n"
                     "1\n2\n3 4\n\n5 6 trailing text is never read",
                     zr::GridFileArcAscii, 5, -9999});
    cases.push_back({"arc ascii, node centre, keys in another order, tabs, no nodata",
                     "nrows\t2\nXllCenter\t10\nCellSize  5\nyllcenter 20\nncols 3\n1\t2\t3\n4\t5\t6\n",
                     zr::GridFileArcAscii, 5, zr::kSurferNullValue});
    cases.push_back({"encom", EncomFile(-1e30), zr::GridFileEncom, 7, double(float(-1e30))});
    {
        Bytes b;
        b.text("DSRB").i32(4).i32(1).text("GRID").i32(72).i32(2).i32(3);
        b.f64(10).f64(20).f64(5).f64(7).f64(1).f64(6).f64(0).f64(1.70141e38).text("DATA").i32(48);
        for (double v : {4, 5, 6, 1, 2, 3})
            b.f64(v);
        cases.push_back({"surfer 7", b.data(), zr::GridFileSurfer7, 7, 1.70141e38});
    }
    cases.push_back({"surfer text", "DSAA\n3 2\n10 20\n20 27\n1 6\n4 5 6\n1 2 3\n", zr::GridFileSurferText, 7, 1.70141e38});
    {
        Bytes b;
        b.text("DSBB").i16(3).i16(2).f64(10).f64(20).f64(20).f64(27).f64(1).f64(6);
        for (float v : {4.f, 5.f, 6.f, 1.f, 2.f, 3.f})
            b.f32(v);
        cases.push_back({"surfer 6 binary", b.data(), zr::GridFileSurfer6Binary, 7, 1.70141e38});
    }
    return cases;
}

} // namespace gridtest
