/*
 * Builds a colour file completely in memory, in one of four formats, and then saves it in one
 * step. WriteColorFile() picks the builder by format; the text builders append their lines through
 * Line(), the binary one sets fields at fixed offsets through Put(). The binary format stores
 * palette numbers instead of colours, so each colour is converted to HSV, placed as a point in a
 * cone and matched to the closest palette entry.
 */
#include "map/dialogs/ColorTemplateExport.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr {

namespace {

constexpr char kCrLf[] = "\r\n";
// The last field set in a record is the single byte at offset 138, which ends it.
constexpr qsizetype kVelRecordSize = 139;

void Line(QByteArray& out, const QString& text)
{
    out += text.toLatin1();
    out += kCrLf;
}

// Does no bounds check: offset plus the size of T must stay within the record. Callers name T
// explicitly, since the type of the value decides how many bytes are written.
template <typename T>
void Put(QByteArray& record, qsizetype offset, T value)
{
    qToLittleEndian(value, record.data() + offset);
}

} // namespace

ColorFileFormat ColorFileFormatOf(const QString& fileName)
{
    // Without a dot the whole name is taken as the extension, so "tbl" alone counts as Tbl.
    // "map.v2.CLR" gives "clr".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (ext == QLatin1String("vel"))
        return ColorFileFormat::Vel;
    if (ext == QLatin1String("clr"))
        return ColorFileFormat::Clr;
    if (ext == QLatin1String("lvl"))
        return ColorFileFormat::Lvl;
    if (ext == QLatin1String("tbl"))
        return ColorFileFormat::Tbl;
    return ColorFileFormat::Unknown;
}

namespace {

Hsv HsvOf(int red, int green, int blue)
{
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    Hsv out;
    out.v = std::max({r, g, b});
    // Black would divide by zero in the saturation, so it leaves early with the hue marked -1.
    if (out.v == 0.0) {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    const double d = out.v - std::min({r, g, b});
    out.s = d / out.v;
    // Greys have no spread between channels and keep this value, which becomes 60 degrees.
    // ConeOf() is unaffected, because their zero saturation puts them on the axis.
    double h = 1.0;
    if (d != 0.0) {
        if (r == out.v)
            h = (g - b) / d;
        else if (g == out.v)
            h = 2.0 + (b - r) / d;
        else
            h = 4.0 + (r - g) / d;
    }
    out.h = 60.0 * h;
    // Reds leaning towards blue come out negative: (255, 0, 128) gives about -30.1, which becomes
    // 329.9.
    if (out.h < 0.0)
        out.h += 360.0;
    return out;
}

struct ConePoint {
    double x, y, z;
};

// The slant side is 100 and the half angle 30 degrees, so the base radius is 50 and the height
// about 86.6. White lies at the centre of the base, pure red at (50, 0, 0) and black at the tip.
// Hue counts for less as a colour gets darker or greyer, because the radius shrinks with value and
// saturation.
ConePoint ConeOf(const Hsv& c)
{
    const double angle = 0.5235987755982988;
    const double radius = 100.0 * std::sin(angle);
    const double height = 100.0 * std::cos(angle);
    const double h = c.h / 180.0 * 3.141592653589793;
    return {radius * c.v * c.s * std::cos(h), radius * c.v * c.s * std::sin(h), height * (1.0 - c.v)};
}

} // namespace

Hsv RgbToHsv(items::ColorRef colour)
{
    return HsvOf(items::RedOf(colour), items::GreenOf(colour), items::BlueOf(colour));
}

int NearestPaletteColor(const ColorPalette& palette, items::ColorRef colour)
{
    const ConePoint want = ConeOf(RgbToHsv(colour));
    int best = 1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < palette.size(); ++i) {
        const ConePoint p = ConeOf(HsvOf(palette[i].red, palette[i].green, palette[i].blue));
        const double d = std::sqrt((p.x - want.x) * (p.x - want.x) + (p.y - want.y) * (p.y - want.y)
                                   + (p.z - want.z) * (p.z - want.z));
        // The strict comparison keeps the earlier entry on a tie. Numbers start at 1, so the entry
        // at index 4 is returned as 5.
        if (i == 0 || d < bestDistance) {
            bestDistance = d;
            best = int(i) + 1;
        }
        // Nothing can be closer than an exact match, so stopping here does not change the result.
        if (bestDistance == 0.0)
            break;
    }
    return best;
}

QByteArray ColorTblBytes(const std::vector<items::ColorRef>& colours)
{
    QByteArray out;
    Line(out, QStringLiteral("{   red  green   blue  }"));
    for (auto it = colours.rbegin(); it != colours.rend(); ++it)
        Line(out, QString::asprintf("%7d%7d%7d", items::RedOf(*it), items::GreenOf(*it), items::BlueOf(*it)));
    return out;
}

QByteArray ColorClrBytes(const std::vector<items::ColorRef>& colours)
{
    QByteArray out;
    Line(out, QStringLiteral("ColorMap 2 1"));
    const size_t n = colours.size();
    auto row = [&out](double position, items::ColorRef c) {
        Line(out, QString::asprintf("%6f %03d %03d %03d 255", position, items::RedOf(c), items::GreenOf(c),
                                    items::BlueOf(c)));
    };
    // Handled apart because the spacing below divides by n - 1, and 0 / 0 would give NaN.
    if (n == 1) {
        // A single colour has no span of its own: it covers the whole map.
        row(0.0, colours[0]);
        row(100.0, colours[0]);
        return out;
    }
    // Five colours land on 0, 25, 50, 75 and 100, with the last colour at 0. An empty list writes
    // the header alone.
    for (size_t i = 0; i < n; ++i)
        row(double(i) / double(n - 1) * 100.0, colours[n - 1 - i]);
    return out;
}

QByteArray ColorLvlBytes(const std::vector<items::ColorRef>& colours, const std::vector<double>& values)
{
    QByteArray out;
    Line(out, QStringLiteral("LVL3"));
    Line(out, QStringLiteral("'Level Flags LColor LStyle LWidth FVersion FFGColor FBGColor FPattern OffsetX OffsetY "
                             "ScaleX ScaleY Angle Coverage"));
    double level = 0.0;
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
    // without wrapping. With four colours and three values, the row for colour 3 is written at
    // level 0, followed by values 2, 1 and 0.
    for (size_t k = colours.size(); k-- > 0;) {
        if (k < values.size())
            level = values[k];
        const int r = items::RedOf(colours[k]);
        const int g = items::GreenOf(colours[k]);
        const int b = items::BlueOf(colours[k]);
        Line(out, QString::asprintf("%f 1 \"Black\" \"Solid\" 0 1 \"R%d G%d B%d A255\" \"R%d G%d B%d A255\" "
                                    "\"Solid\" 0 0 1 1 0 0",
                                    level, r, g, b, r, g, b));
    }
    return out;
}

QByteArray ColorVelBytes(const std::vector<items::ColorRef>& colours, const std::vector<double>& values,
                         const ColorPalette& palette)
{
    // The count field would wrap: 65536 colours would be stored as 0.
    if (colours.size() > std::numeric_limits<quint16>::max())
        return {};
    QByteArray out("ZVEL60", 6);
    QByteArray count(2, '\0');
    Put<quint16>(count, 0, quint16(colours.size()));
    out += count;
    double value = 0.0;
    for (size_t k = colours.size(); k-- > 0;) {
        // Starts zeroed, so the bytes not set below are written as 0. Three colours make 8 + 3 *
        // 139 = 425 bytes.
        QByteArray record(kVelRecordSize, '\0');
        Put<qint16>(record, 0, 1);
        record[2] = 1;
        record[3] = 1;
        Put<qint32>(record, 4, 0);
        Put<float>(record, 8, 0.05f);
        record[12] = 1;
        Put<float>(record, 13, 10.0f);
        Put<float>(record, 17, 10.0f);
        Put<qint32>(record, 67, qint32(NearestPaletteColor(palette, colours[k])));
        if (k < values.size())
            value = values[k];
        Put<double>(record, 130, value);
        record[138] = 1;
        out += record;
    }
    return out;
}

bool WriteColorFile(const QString& path, ColorFileFormat format, const ColorLegendEntry& legend,
                    const ColorPalette& palette)
{
    QByteArray bytes;
    switch (format) {
    case ColorFileFormat::Tbl:
        bytes = ColorTblBytes(legend.colours);
        break;
    case ColorFileFormat::Clr:
        bytes = ColorClrBytes(legend.colours);
        break;
    case ColorFileFormat::Lvl:
        bytes = ColorLvlBytes(legend.colours, legend.values);
        break;
    case ColorFileFormat::Vel:
        bytes = ColorVelBytes(legend.colours, legend.values, palette);
        // Even without colours the result holds the 8-byte header, so an empty array can only mean
        // too many colours.
        if (bytes.isEmpty())
            return false;
        break;
    case ColorFileFormat::Unknown:
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // before that leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace zr
