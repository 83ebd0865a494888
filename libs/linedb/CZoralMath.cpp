#include "libs/linedb/CZoralMath.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zr_zoralmath {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Next blank-separated token of [p, end); empty when none.
std::pair<const char*, const char*> NextToken(const char*& p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    const char* b = p;
    while (p < end && !IsBlank(*p))
        ++p;
    return {b, p};
}

bool ReadNumber(std::pair<const char*, const char*> tok, double& v)
{
    if (tok.first == tok.second)
        return false;
    const char* b = tok.first;
    if (*b == '+')
        ++b; // from_chars takes no leading '+'
    const auto r = std::from_chars(b, tok.second, v);
    return r.ec == std::errc() && r.ptr == tok.second && std::isfinite(v);
}

bool EqualsNoCase(std::pair<const char*, const char*> tok, const char* word)
{
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(tok.second - tok.first) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = tok.first[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Reads every polygon into one flat list with counts. False when the file
// cannot be opened or has no header line at all.
bool ReadFlat(const QString& path, std::vector<Point2d>& points, std::vector<int>& counts)
{
    points.clear();
    counts.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool sawHeader = false;
    int current = -1; // vertices of the open block, -1 before the first header
    auto closeBlock = [&]() {
        if (current > 0)
            counts.push_back(current);
        current = 0;
    };
    QByteArray line;
    while (!file.atEnd()) {
        line = file.readLine();
        const char* p = line.constData();
        const char* end = p + line.size();
        const auto first = NextToken(p, end);
        if (first.first == first.second)
            continue; // empty line
        if (EqualsNoCase(first, "poly")) {
            sawHeader = true;
            closeBlock();
            continue;
        }
        if (current < 0 || EqualsNoCase(first, "exclusive"))
            continue;
        double x = 0.0, y = 0.0;
        if (!ReadNumber(first, x) || !ReadNumber(NextToken(p, end), y))
            continue; // not a vertex: a truncated line or a remark
        points.push_back({x, y});
        ++current;
    }
    closeBlock();
    return sawHeader;
}

} // namespace zr_zoralmath


int CZoralMath::ReadPlyFile(const QString& path, std::vector<Point2d>* points, std::vector<int>* counts)
{
    using namespace zr_zoralmath;
    std::vector<Point2d> pts;
    std::vector<int> cnt;
    const bool ok = ReadFlat(path, pts, cnt);
    if (points)
        *points = std::move(pts);
    if (counts)
        *counts = std::move(cnt);
    return ok ? 1 : 0;
}

int CZoralMath::ReadPlyFile(const QString& path, std::vector<std::vector<Point2d>>& polygons)
{
    using namespace zr_zoralmath;
    polygons.clear();
    std::vector<Point2d> pts;
    std::vector<int> cnt;
    if (!ReadFlat(path, pts, cnt))
        return 0;
    polygons.reserve(cnt.size());
    size_t at = 0;
    for (int c : cnt) {
        polygons.emplace_back(pts.begin() + static_cast<std::ptrdiff_t>(at),
                              pts.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(c)));
        at += static_cast<size_t>(c);
    }
    return 1;
}

int CZoralMath::IsPtInPoly(double x, double y, const std::vector<Point2d>& polygon)
{
    return IsPtInPoly(x, y, polygon.data(), static_cast<int>(polygon.size()));
}

int CZoralMath::IsPtInPoly(double x, double y, const Point2d* first, int count)
{
    if (!first || count < 3)
        return 0;
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const double xi = first[i].x, yi = first[i].y;
        const double xj = first[j].x, yj = first[j].y;
        // On the edge (vertices included): inside.
        if (y >= std::min(yi, yj) && y <= std::max(yi, yj) && x >= std::min(xi, xj) && x <= std::max(xi, xj)
            && (xj - xi) * (y - yi) - (yj - yi) * (x - xi) == 0.0)
            return 1;
        // Even-odd crossing of a ray towards +x; the half-open test on y
        // counts a vertex the ray passes through once.
        if ((yi > y) != (yj > y)) {
            const double xc = xi + (y - yi) * (xj - xi) / (yj - yi);
            if (x < xc)
                inside = !inside;
        }
    }
    return inside ? 1 : 0;
}
