/*
 * Converts a grid image's display properties between a GridProperty and a fixed-layout
 * little-endian file. Reading takes the head first, checks its tag and prefix, and uses the colour
 * count to work out how many bytes must follow before it loads them. The fields are collected in a
 * local record that replaces the caller's only at the end. Writing builds the complete file in
 * memory, then hands it to QSaveFile. Both directions use the same size constants, and the order
 * of the put calls has to match the offsets read.
 */
#include "libs/raster/image/GridProperty.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

constexpr int kTagBytes = 8;
constexpr int kIdBytes = 41;
constexpr int kNameBytes = 256;
constexpr int kProjBytes = 512;
// The head ends with the colour count, so these 8 + 41 + 4 = 53 bytes are enough to work out the
// size of the rest.
constexpr qint64 kHeadBytes = kTagBytes + kIdBytes + 4;
// Everything after the colours up to the projection parameters.
constexpr qint64 kTailBytes = 8 + 8 + 4 + 4 + CImgColorToolData::kBytes + kNameBytes + kProjBytes;
// Added on writing and stripped on reading, so GridProperty::identifier holds only what follows
// it.
const QByteArray kPrefix = QByteArrayLiteral("hashcode:");

GridPropertyResult damaged(const QString& path)
{
    return {false, QStringLiteral("The property file %1 is damaged.").arg(path),
            QStringLiteral("属性文件 %1 已损坏。").arg(path)};
}

// The text of a zero-terminated field.
QByteArray fieldText(const char* data, int size)
{
    // A field without a zero byte is taken at its full size, so the search never runs into the
    // next field.
    const void* zero = std::memchr(data, 0, size_t(size));
    return QByteArray(data, zero ? qsizetype(static_cast<const char*>(zero) - data) : size);
}

// `text` in UTF-8, cut at a character boundary to leave room for the zero.
QByteArray fitField(const QString& text, int size)
{
    QString t = text;
    QByteArray bytes = t.toUtf8();
    // The limit is in bytes while the cut is in characters, hence the new encoding after each cut.
    // For a 256-byte field, 86 characters of three bytes (258) lose one and fit as 255.
    while (bytes.size() > size - 1) {
        // A surrogate pair is removed whole; half a pair has no UTF-8 form of its own.
        t.chop(t.size() >= 2 && t.at(t.size() - 1).isLowSurrogate() ? 2 : 1);
        bytes = t.toUtf8();
    }
    return bytes;
}

void putField(QByteArray& out, const QByteArray& text, int size)
{
    // The zero fill pads short texts, so the field has its full size whatever the text.
    QByteArray f(size, '\0');
    std::memcpy(f.data(), text.constData(), size_t(std::min<qsizetype>(text.size(), size)));
    out += f;
}

// The width of T is the width in the file, which is why callers name the type explicitly.
template <typename T> void putLe(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

template <typename T> T getLe(const char* p)
{
    return qFromLittleEndian<T>(p);
}

} // namespace

GridPropertyResult ReadGridProperty(const QString& path, GridProperty& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cannot open the property file %1.").arg(path),
                QStringLiteral("无法打开属性文件 %1。").arg(path)};
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(kHeadBytes);
    if (head.size() != kHeadBytes)
        return damaged(path);

    GridProperty p;
    // The tag must be one of the two texts followed by a zero byte.
    p.version = fieldText(head.constData(), kTagBytes);
    if ((p.version != "PRO2.0" && p.version != "PRO3.0") || p.version.size() >= kTagBytes)
        return damaged(path);
    const QByteArray id = fieldText(head.constData() + kTagBytes, kIdBytes);
    if (!id.startsWith(kPrefix))
        return damaged(path);
    p.identifier = id.mid(kPrefix.size());

    const std::int32_t n = getLe<std::int32_t>(head.constData() + kTagBytes + kIdBytes);
    const bool third = p.version == "PRO3.0";
    // 888 bytes follow the colours, or 1400 for "PRO3.0". A "PRO3.0" file with 2 colours therefore
    // needs 53 + 6 + 1400 = 1459 bytes; bytes beyond that are ignored.
    const qint64 after = kTailBytes + (third ? kProjBytes : 0);
    // Checked before anything is allocated: the colours and the fixed fields
    // after them must all be in the file.
    if (n < 0 || qint64(n) * 3 > fileSize - kHeadBytes - after)
        return damaged(path);
    const QByteArray body = file.read(qint64(n) * 3 + after);
    if (body.size() != qint64(n) * 3 + after)
        return damaged(path);

    const char* c = body.constData();
    p.colours.reserve(size_t(n));
    for (std::int32_t i = 0; i < n; ++i, c += 3)
        p.colours.push_back(zr::MakeColorRef(uchar(c[0]), uchar(c[1]), uchar(c[2])));
    p.rangeMin = getLe<double>(c);
    p.rangeMax = getLe<double>(c + 8);
    p.transform = getLe<std::int32_t>(c + 16);
    // Steps over both doubles, the transform and the reserved int32 at offset 20, which is not
    // kept.
    c += 24;
    // The raw copy keeps bytes that have no field of their own, such as 4 to 7 between the two
    // values decoded below.
    std::memcpy(p.tool.raw.data(), c, CImgColorToolData::kBytes);
    p.tool.transform = getLe<std::int32_t>(c);
    p.tool.transparency = getLe<double>(c + 8);
    c += CImgColorToolData::kBytes;
    p.coordSystemName = QString::fromUtf8(fieldText(c, kNameBytes));
    c += kNameBytes;
    p.projParams = QString::fromUtf8(fieldText(c, kProjBytes));
    c += kProjBytes;
    if (third)
        p.projParams2 = QString::fromUtf8(fieldText(c, kProjBytes));
    out = std::move(p);
    return {};
}

GridPropertyResult WriteGridProperty(const QString& path, const GridProperty& p)
{
    QByteArray out;
    putField(out, QByteArrayLiteral("PRO3.0"), kTagBytes);
    // The identifier is cut to 40 - 9 = 31 bytes, which leaves the last byte of the field zero.
    putField(out, kPrefix + p.identifier.left(kIdBytes - 1 - kPrefix.size()), kIdBytes);
    // Keeps three times the count within int32.
    const size_t count = std::min<size_t>(p.colours.size(), size_t(std::numeric_limits<std::int32_t>::max() / 3));
    putLe<std::int32_t>(out, std::int32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const zr::ColorRef c = p.colours[i];
        out.append(char(zr::RedOf(c))).append(char(zr::GreenOf(c))).append(char(zr::BlueOf(c)));
    }
    putLe<double>(out, p.rangeMin);
    putLe<double>(out, p.rangeMax);
    putLe<std::int32_t>(out, p.transform);
    putLe<std::int32_t>(out, 0);
    QByteArray tool(reinterpret_cast<const char*>(p.tool.raw.data()), CImgColorToolData::kBytes);
    // The named fields overwrite their places in the raw bytes, so changes to them win while the
    // remaining bytes go back as they were read.
    qToLittleEndian(p.tool.transform, tool.data());
    qToLittleEndian(p.tool.transparency, tool.data() + 8);
    out += tool;
    putField(out, fitField(p.coordSystemName, kNameBytes), kNameBytes);
    putField(out, fitField(p.projParams, kProjBytes), kProjBytes);
    putField(out, fitField(p.projParams2, kProjBytes), kProjBytes);

    QSaveFile file(path);
    // The order matters: commit runs only after a complete write, and without it QSaveFile leaves
    // the existing file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return {false, QStringLiteral("Cannot write the property file %1.").arg(path),
                QStringLiteral("无法写入属性文件 %1。").arg(path)};
    return {};
}
