#pragma once
// Builders of small grid files byte by byte, independent of the code under
// test: every field is placed by hand, little-endian.
#include <QByteArray>
#include <QFile>
#include <QString>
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

} // namespace gridtest
