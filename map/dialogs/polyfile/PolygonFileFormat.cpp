/*
 * Formats polygon vertices as bytes and writes them to disk one block at a time. The line
 * functions each return one finished line, which callers collect in a PolygonBlock for
 * WritePolygonBlock. No state is kept between calls: every append scans the file again for its
 * highest number before opening it for writing.
 */
#include "map/dialogs/polyfile/PolygonFileFormat.h"

#include <QFile>
#include <QIODevice>

#include <climits>

namespace zr::polyfile {

namespace {

// CR and LF count as blanks because readLine keeps the line end, so "poly\r\n" still has "poly" as
// its first word.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The header number of `line` when its first word is "poly" and an integer
// follows (an optional sign, then digits; what comes after the digits does
// not matter). False for other lines and for numbers beyond an int.
bool HeaderNumber(const QByteArray& line, int& number)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && IsBlank(line[i]))
        ++i;
    const qsizetype start = i;
    while (i < n && !IsBlank(line[i]))
        ++i;
    // The whole word is compared: "  poly 12 layer" passes and goes on to give 12, while "polygon
    // 3" and "Poly 3" fail.
    if (QByteArrayView(line).sliced(start, i - start) != QByteArrayView("poly"))
        return false;
    while (i < n && IsBlank(line[i]))
        ++i;
    bool negative = false;
    if (i < n && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    if (i >= n || line[i] < '0' || line[i] > '9')
        return false;
    long long value = 0;
    for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        // Testing after each digit keeps value below 21474836480, so a long run of digits cannot
        // overflow the long long.
        if (value > INT_MAX)
            return false;
    }
    number = static_cast<int>(negative ? -value : value);
    return true;
}

QByteArray Fixed6(double v)
{
    return QString::asprintf("%lf", v).toLatin1();
}

QByteArray RightAligned10(const QByteArray& text)
{
    // Longer text is never cut: "12.500000" gets one leading space, "123456.500000" keeps its 13
    // characters.
    return text.size() >= 10 ? text : QByteArray(10 - text.size(), ' ') + text;
}

} // namespace

int NextPolygonNumber(QIODevice& in)
{
    int highest = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        int number = 0;
        // The largest int has no successor: it is not counted.
        if (HeaderNumber(line, number) && number < INT_MAX && number > highest)
            highest = number;
    }
    // Headers 1, 5 and 3 give 6: gaps are not filled.
    return highest + 1;
}

int NextPolygonNumber(const QString& path, bool* ok)
{
    if (ok)
        *ok = true;
    if (!QFile::exists(path))
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return 1;
    }
    return NextPolygonNumber(file);
}

QByteArray DrawnVertexLine(double x, double y)
{
    return "\t\t" + RightAligned10(Fixed6(x)) + "\t\t" + RightAligned10(Fixed6(y)) + "\r\n";
}

QByteArray TypedVertexLine(const QString& x, const QString& y)
{
    return "\t\t" + RightAligned10(x.toLocal8Bit()) + "\t\t" + RightAligned10(y.toLocal8Bit()) + "\r\n";
}

QByteArray GeoVertexLine(double x, double y)
{
    return QString::asprintf("\t%-20f\t%-20f\r\n", x, y).toLatin1();
}

std::vector<Point2d> GeoRectangleRing(double west, double east, double south, double north, int divisions)
{
    std::vector<Point2d> ring;
    // Checked before the addition below, which would overflow for INT_MAX.
    if (divisions < 0 || divisions > kMaxBorderDivisions)
        return ring;
    const int k = divisions + 1;
    ring.reserve(static_cast<size_t>(4) * static_cast<size_t>(k));
    const double dx = (east - west) / k;
    const double dy = (north - south) / k;
    // Each loop stops one step short of its far corner, which the next loop adds, so no corner
    // appears twice. From 100 to 110 with one division, k is 2 and this edge gives 100 and 105.
    for (int i = 0; i < k; ++i)
        ring.push_back({west + i * dx, south});
    for (int i = 0; i < k; ++i)
        ring.push_back({east, south + i * dy});
    for (int i = 0; i < k; ++i)
        ring.push_back({east - i * dx, north});
    for (int i = 0; i < k; ++i)
        ring.push_back({west, north - i * dy});
    return ring;
}

bool WritePolygonBlock(const QString& path, PolygonWrite how, const PolygonBlock& block)
{
    int number = 1;
    if (how == PolygonWrite::Append) {
        bool readable = true;
        number = NextPolygonNumber(path, &readable);
        // Nothing has been written yet, so an unreadable file stays as it was.
        if (!readable)
            return false;
    }
    QByteArray text;
    text.reserve(block.vertexLines.size() + 32);
    if (how != PolygonWrite::NewFile)
        text += "\r\n";
    text += "poly " + QByteArray::number(number) + "\r\n";
    if (block.exclusive)
        text += "exclusive\r\n";
    text += block.vertexLines;

    QFile file(path);
    const QIODevice::OpenMode mode =
        how == PolygonWrite::Append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(mode))
        return false;
    if (file.write(text) != text.size())
        return false;
    // The write may have reached only the buffer; close flushes it, so the error is read
    // afterwards.
    file.close();
    return file.error() == QFileDevice::NoError;
}

QString WithPlyExtension(const QString& name)
{
    return name.endsWith(QStringLiteral(".ply"), Qt::CaseSensitive) ? name : name + QStringLiteral(".ply");
}

} // namespace zr::polyfile
