#include "map/model/import/MapGisText.h"

#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBase.h"
#include "platform/text/ZrText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QStringView>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zr::mapimport {

QStringList SplitCommaFields(const QString& line)
{
    QStringList fields;
    QStringView rest(line);
    qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0) {
        fields.append(line);
        return fields;
    }
    while (comma >= 0) {
        fields.append(rest.left(comma).toString());
        rest = rest.mid(comma + 1).trimmed();
        if (rest.isEmpty())
            return fields;
        comma = rest.indexOf(QLatin1Char(','));
    }
    fields.append(rest.toString());
    return fields;
}

// ---- colours ----

MapGisColours::MapGisColours(const QString& palettePath) : m_path(palettePath)
{
    // A palette without a single entry colours nothing either.
    m_hasPalette = ReadPalette(palettePath, m_palette) && !m_palette.empty();
}

std::int32_t MapGisColours::Stroke(int number) const
{
    return m_hasPalette ? static_cast<std::int32_t>(GetPaletteColor(m_palette, number)) : 0;
}

std::int32_t MapGisColours::Fill(int number) const
{
    return m_hasPalette ? static_cast<std::int32_t>(GetPaletteColor(m_palette, number)) : model::kNoColor;
}

void MapGisColours::TellMissingOnce()
{
    if (m_hasPalette || m_told)
        return;
    m_told = true;
    const QString path = QDir::toNativeSeparators(m_path);
    items::ShowMessage(
        QStringLiteral("The colour palette %1 could not be read: the imported lines, outlines and texts are drawn "
                       "black and the areas are left unfilled.")
            .arg(path),
        QStringLiteral("无法读取调色板 %1：导入的线、边框和文字以黑色绘制，区域不填充。").arg(path));
}

namespace {

// ---- bytes of one line ----

constexpr bool MapGisIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

QByteArrayView MapGisTrimmed(QByteArrayView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && MapGisIsSpace(s[b]))
        ++b;
    while (e > b && MapGisIsSpace(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool MapGisIsAscii(QByteArrayView s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The fields of SplitCommaFields on the bytes of an ASCII line, the first
// `wanted` of them only: the count returned stops at `wanted`.
int MapGisSplitBytes(QByteArrayView line, QByteArrayView* out, int wanted)
{
    const char* p = line.data();
    qsizetype n = line.size();
    const void* comma = n > 0 ? std::memchr(p, ',', size_t(n)) : nullptr;
    if (!comma) {
        out[0] = line;
        return 1;
    }
    int count = 0;
    QByteArrayView rest = line;
    while (comma && count < wanted) {
        const qsizetype at = static_cast<const char*>(comma) - rest.data();
        out[count++] = rest.first(at);
        rest = MapGisTrimmed(rest.sliced(at + 1));
        if (rest.isEmpty())
            return count;
        comma = std::memchr(rest.data(), ',', size_t(rest.size()));
    }
    if (count < wanted)
        out[count++] = rest;
    return count;
}

// atof: leading white space skipped, the longest number taken, 0 without one.
double MapGisAtof(QByteArrayView field)
{
    const char* p = field.data();
    const char* end = p + field.size();
    while (p < end && MapGisIsSpace(*p))
        ++p;
    if (p < end && *p == '+') {
        ++p;
        if (p == end || *p == '+' || *p == '-')
            return 0.0;
    }
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    // Hexadecimal numbers and values beyond the double range: the C library's
    // own reading, on a terminated copy.
    if (r.ec == std::errc() && !(r.ptr < end && (*r.ptr == 'x' || *r.ptr == 'X')))
        return value;
    return zr::Atof(std::string(field.data(), size_t(field.size())).c_str());
}

// atoi, saturated to the int range.
int MapGisAtoi(QByteArrayView field)
{
    const char* p = field.data();
    const char* end = p + field.size();
    while (p < end && MapGisIsSpace(*p))
        ++p;
    if (p < end && *p == '+') {
        ++p;
        if (p == end || *p == '-')
            return 0;
    }
    long long value = 0;
    const std::from_chars_result r = std::from_chars(p, end, value);
    if (r.ec == std::errc::invalid_argument)
        return 0;
    if (r.ec == std::errc::result_out_of_range)
        return *p == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(value);
}

// The two numbers of a vertex line as SplitCommaFields and atof give them,
// straight from the bytes. False when the line needs the full split: it has
// fewer than two fields, or what follows the first comma starts with a
// character outside ASCII (which the split might trim as white space).
bool MapGisVertexFast(QByteArrayView line, double& x, double& y)
{
    const char* p = line.data();
    const char* end = p + line.size();
    // The usual line: a number ending at the first comma, read in one go.
    const char* comma = nullptr;
    const char* s = p;
    while (s < end && MapGisIsSpace(*s))
        ++s;
    if (s < end && *s != '+') {
        const std::from_chars_result r = std::from_chars(s, end, x);
        if (r.ec == std::errc() && r.ptr < end && *r.ptr == ',')
            comma = r.ptr;
    }
    if (!comma) {
        comma = line.isEmpty() ? nullptr : static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        if (!comma)
            return false;
        x = MapGisAtof(QByteArrayView(p, comma - p));
    }
    const char* second = comma + 1;
    while (second < end && MapGisIsSpace(*second))
        ++second;
    if (second == end || static_cast<unsigned char>(*second) >= 0x80)
        return false;
    // A number never runs over a comma: the parse ends inside its field.
    if (*second != '+') {
        const std::from_chars_result r = std::from_chars(second, end, y);
        if (r.ec == std::errc() && (r.ptr == end || (*r.ptr != 'x' && *r.ptr != 'X')))
            return true;
    }
    y = MapGisAtof(QByteArrayView(second, end - second));
    return true;
}

// The fields of a line as numbers need them: bytes of an ASCII line, or the
// decoded text of a line with other characters, so that the split trims
// exactly what SplitCommaFields trims.
class MapGisFields {
public:
    // Splits `line` into at most `wanted` (<= kMax) fields.
    void Split(QByteArrayView line, int wanted)
    {
        m_text.clear();
        if (MapGisIsAscii(line)) {
            m_count = MapGisSplitBytes(line, m_bytes, wanted);
            return;
        }
        const QStringList fields = SplitCommaFields(DecodeLocalText(line.toByteArray()));
        m_count = int(std::min<qsizetype>(fields.size(), wanted));
        m_text.reserve(size_t(m_count));
        for (int i = 0; i < m_count; ++i)
            m_text.push_back(fields[i].toUtf8());
        for (int i = 0; i < m_count; ++i)
            m_bytes[i] = m_text[size_t(i)];
    }
    int Count() const { return m_count; }
    double Real(int i) const { return i < m_count ? MapGisAtof(m_bytes[i]) : 0.0; }
    int Integer(int i) const { return i < m_count ? MapGisAtoi(m_bytes[i]) : 0; }

    static constexpr int kMax = 4;

private:
    QByteArrayView m_bytes[kMax];
    std::vector<QByteArray> m_text;
    int m_count = 0;
};

// ---- lines of the file ----

// The file's bytes, mapped when the file system allows it.
class MapGisFileBytes {
public:
    bool Open(const QString& path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = m_file.size();
        if (size <= 0) {
            // Devices and pipes report no size: read what they give.
            m_copy = m_file.readAll();
            m_bytes = m_copy;
            return true;
        }
        if (uchar* mapped = m_file.map(0, size)) {
            m_bytes = QByteArrayView(reinterpret_cast<const char*>(mapped), qsizetype(size));
            return true;
        }
        m_copy = m_file.readAll();
        m_bytes = m_copy;
        return true;
    }
    QByteArrayView Bytes() const { return m_bytes; }

private:
    QFile m_file;
    QByteArray m_copy;
    QByteArrayView m_bytes;
};

// Lines without their ends (LF or CR LF), counted from 1.
class MapGisLines {
public:
    explicit MapGisLines(QByteArrayView bytes) : m_data(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    // The next line; past the end of the file an empty line and false. Both
    // count as a line read.
    bool Next(QByteArrayView& line)
    {
        ++m_number;
        if (m_data == m_end) {
            line = {};
            return false;
        }
        const char* nl = static_cast<const char*>(std::memchr(m_data, '\n', size_t(m_end - m_data)));
        const char* stop = nl ? nl : m_end;
        const char* lineEnd = stop;
        if (lineEnd > m_data && lineEnd[-1] == '\r')
            --lineEnd;
        line = QByteArrayView(m_data, lineEnd - m_data);
        m_data = nl ? nl + 1 : m_end;
        return true;
    }
    // A line whose absence is no damage (it reads as empty).
    QByteArrayView Optional()
    {
        QByteArrayView line;
        Next(line);
        return line;
    }
    // The number of the line last read.
    int Number() const { return m_number; }

private:
    const char* m_data;
    const char* m_end;
    int m_number = 0;
};

enum class MapGisKind { Unknown, Points, Lines, Areas };

MapGisKind MapGisKindOf(QByteArrayView tag)
{
    if (tag.compare(QByteArrayView("WMAP9022"), Qt::CaseInsensitive) == 0)
        return MapGisKind::Points;
    if (tag.compare(QByteArrayView("WMAP9021"), Qt::CaseInsensitive) == 0)
        return MapGisKind::Lines;
    if (tag.compare(QByteArrayView("WMAP9023"), Qt::CaseInsensitive) == 0)
        return MapGisKind::Areas;
    return MapGisKind::Unknown;
}

// Walks a file by its tag. Without a target group it only grows the extent
// (every vertex, every point record); with one it builds the features.
class MapGisWalker {
public:
    MapGisWalker(QByteArrayView bytes, model::CBaseGroup* target) : m_lines(bytes), m_target(target) {}

    // The page the features are made for, with its scales and colours.
    void SetPage(const model::ZrBase* page, double widthScale, MapGisColours* colours)
    {
        m_page = page;
        m_widthDivisor = 0.1 * widthScale;
        m_colours = colours;
    }

    // False when the file is damaged; DamagedLine() says where.
    bool Walk()
    {
        QByteArrayView tag;
        m_lines.Next(tag);
        const MapGisKind kind = MapGisKindOf(tag);
        if (kind == MapGisKind::Unknown)
            return true;
        const int count = MapGisAtoi(m_lines.Optional());
        switch (kind) {
        case MapGisKind::Points:
            return WalkPoints(count);
        case MapGisKind::Lines:
            return WalkLines(count);
        case MapGisKind::Areas:
            return WalkAreas(count);
        case MapGisKind::Unknown:
            break;
        }
        return true;
    }

    int DamagedLine() const { return m_damagedLine; }
    const model::D2DBox& Extent() const { return m_extent; }

private:
    bool Damaged()
    {
        m_damagedLine = m_lines.Number();
        return false;
    }
    // A line that the record needs: past the end of the file the record is
    // incomplete (a count claiming more lines than the file holds ends here).
    bool Need(QByteArrayView& line) { return m_lines.Next(line) || Damaged(); }
    // A needed line split into at least `minimum` of its first `wanted` fields.
    bool NeedFields(int wanted, int minimum)
    {
        QByteArrayView line;
        if (!Need(line))
            return false;
        m_fields.Split(line, wanted);
        return m_fields.Count() >= minimum || Damaged();
    }
    double Width(double value) const { return value / m_widthDivisor; }

    bool WalkPoints(int count)
    {
        for (int i = 0; i < count; ++i) {
            QByteArrayView line;
            if (!Need(line))
                return false;
            const QStringList f = SplitCommaFields(DecodeLocalText(line.toByteArray()));
            if (!m_target) {
                if (f.size() < 2)
                    return Damaged();
                m_extent.AddPoint(Atof(f[0]), Atof(f[1]));
                continue;
            }
            if (f.size() < 4)
                return Damaged();
            const int kind = Atoi(f[3]);
            if (kind == 0 && f.size() >= 16)
                AddText(f);
            else if (kind == 1 && f.size() < 11)
                return Damaged();
            else if (kind == 1)
                AddSymbol(f);
        }
        return true;
    }

    void AddText(const QStringList& f)
    {
        auto text = std::make_unique<model::D2AnnoteFeature>();
        text->x = Atof(f[0]);
        text->y = Atof(f[1]);
        // The text stands between quotes: the field less its first and last character.
        const QString& quoted = f[4];
        text->SetText(quoted.size() >= 2 ? quoted.mid(1, quoted.size() - 2) : QString());
        text->size = Atof(f[5]);
        text->font.escapement = MapGisTenths(Atof(f[8]));
        text->color = m_colours->Stroke(Atoi(f[13]));
        text->anchor = 8;
        text->SetBoundRect(text->GetTextExtent(m_page->GetScaleX()));
        m_target->AddAnnote(std::move(text));
    }

    void AddSymbol(const QStringList& f)
    {
        auto point = std::make_unique<model::D2PointFeature>();
        point->x = Atof(f[0]);
        point->y = Atof(f[1]);
        point->symbolCode = -1;
        point->size = MapGisFloat(Atof(f[5]));
        // Degrees to radians as the exporting program's readers do it: the
        // division in single precision, the product with pi in double.
        const float degreesOver180 = MapGisFloat(Atof(f[7])) / 180.0f;
        point->angle = MapGisFloat(double(degreesOver180) * 3.141592653589793);
        point->fillColor = m_colours->Fill(Atoi(f[9]));
        point->lineWidthRatio = MapGisFloat(Width(Atof(f[10])));
        // The group sizes the built-in symbol from the page's scale; it only
        // reads the page.
        m_target->AddPoint(std::move(point), const_cast<model::ZrBase*>(m_page));
    }

    // The M vertex lines of a record into m_xy (and the extent).
    bool ReadVertices(int count)
    {
        m_xy.clear();
        for (int i = 0; i < count; ++i) {
            QByteArrayView line;
            if (!Need(line))
                return false;
            double x = 0.0;
            double y = 0.0;
            if (!MapGisVertexFast(line, x, y)) {
                m_fields.Split(line, 2);
                if (m_fields.Count() < 2)
                    return Damaged();
                x = m_fields.Real(0);
                y = m_fields.Real(1);
            }
            if (m_target) {
                m_xy.push_back(x);
                m_xy.push_back(y);
            } else {
                m_extent.AddPoint(x, y);
            }
        }
        return true;
    }

    std::unique_ptr<model::D2Polyline> Part() const
    {
        auto part = std::make_unique<model::D2Polyline>();
        part->AppendVertices(m_xy.data(), int(m_xy.size() / 2));
        return part;
    }

    bool WalkLines(int count)
    {
        // One record fewer than the count line says.
        for (int i = 1; i < count; ++i) {
            if (!NeedFields(4, m_target ? 4 : 0))
                return false;
            const int colour = m_fields.Integer(2);
            const double width = m_fields.Real(3);
            QByteArrayView countLine;
            if (!Need(countLine) || !ReadVertices(MapGisAtoi(countLine)))
                return false;
            m_lines.Optional();
            if (!m_target)
                continue;
            auto curve = std::make_unique<model::D2CurveFeature>();
            curve->color = m_colours->Stroke(colour);
            curve->lineWidth = Width(width);
            curve->AddPart(Part());
            m_target->AddCurve(std::move(curve));
        }
        return true;
    }

    bool WalkAreas(int count)
    {
        std::vector<std::pair<model::D2PolygonFeature*, int>> styles;
        for (int i = 0; i < count; ++i) {
            if (!NeedFields(4, m_target ? 4 : 0))
                return false;
            const int colour = m_fields.Integer(2);
            const double width = m_fields.Real(3);
            QByteArrayView skipped;
            if (!Need(skipped) || !NeedFields(1, 1))
                return false;
            const int style = m_fields.Integer(0);
            QByteArrayView countLine;
            if (!Need(countLine) || !ReadVertices(MapGisAtoi(countLine)))
                return false;
            m_lines.Optional();
            if (!m_target)
                continue;
            auto polygon = std::make_unique<model::D2PolygonFeature>();
            polygon->lineColor = m_colours->Stroke(colour);
            polygon->lineWidth = Width(width);
            polygon->AddPart(Part());
            styles.emplace_back(polygon.get(), style);
            m_target->AddPolygon(std::move(polygon));
        }
        if (!m_target)
            return true;

        // The style table: a fill colour per style, each entry followed by
        // lines this reader does not use.
        m_lines.Optional();
        const int styleCount = MapGisAtoi(m_lines.Optional());
        std::vector<int> styleColours;
        for (int k = 0; k < styleCount; ++k) {
            if (!NeedFields(1, 1))
                return false;
            styleColours.push_back(m_fields.Integer(0));
            QByteArrayView countLine;
            if (!Need(countLine))
                return false;
            const int skip = MapGisAtoi(countLine);
            for (int s = 0; s < skip; ++s)
                if (!Need(countLine))
                    return false;
        }
        for (const auto& [polygon, style] : styles) {
            if (style >= 1 && size_t(style) <= styleColours.size()) {
                polygon->fillColor = m_colours->Fill(styleColours[size_t(style - 1)]);
            } else {
                polygon->fillColor = model::kNoColor;
                polygon->lineColor = model::kNoColor;
            }
        }
        return true;
    }

    // Degrees to the font's tenths of a degree, truncated toward zero.
    static std::int32_t MapGisTenths(double degrees)
    {
        const double tenths = std::trunc(degrees * 10.0);
        if (!(tenths == tenths))
            return 0;
        if (tenths <= double(std::numeric_limits<std::int32_t>::min()))
            return std::numeric_limits<std::int32_t>::min();
        if (tenths >= double(std::numeric_limits<std::int32_t>::max()))
            return std::numeric_limits<std::int32_t>::max();
        return std::int32_t(tenths);
    }
    // Single precision, infinite beyond its range.
    static float MapGisFloat(double v)
    {
        if (v > double(std::numeric_limits<float>::max()))
            return std::numeric_limits<float>::infinity();
        if (v < -double(std::numeric_limits<float>::max()))
            return -std::numeric_limits<float>::infinity();
        return float(v);
    }

    MapGisLines m_lines;
    model::CBaseGroup* m_target;
    const model::ZrBase* m_page = nullptr;
    double m_widthDivisor = 0.1;
    MapGisColours* m_colours = nullptr;
    MapGisFields m_fields;
    std::vector<double> m_xy;
    model::D2DBox m_extent;
    int m_damagedLine = 0;
};

// Map units per page centimetre along y; a page whose scale is not set up
// yet counts as 1, as the group's own symbol sizing does.
double MapGisScaleY(const model::ZrBase& map)
{
    const model::MapDrawContext* ctx = map.GetDrawContext();
    const double s = ctx ? ctx->GetScaleY() : map.GetScaleY();
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

} // namespace

model::D2DBox GetWmapFileExtent(const QString& path)
{
    MapGisFileBytes file;
    if (!file.Open(path))
        return {};
    MapGisWalker walker(file.Bytes(), nullptr);
    if (!walker.Walk())
        return {};
    return walker.Extent();
}

std::unique_ptr<model::CBaseGroup> ReadWmapTextFile(const model::ZrBase& map, const QString& path,
                                                    MapGisColours* colours)
{
    MapGisFileBytes file;
    if (!file.Open(path))
        return nullptr;
    std::unique_ptr<MapGisColours> ownColours;
    if (!colours) {
        ownColours = std::make_unique<MapGisColours>();
        colours = ownColours.get();
    }
    auto group = std::make_unique<model::CBaseGroup>();
    group->SetCoordKind(model::kCoordData);
    MapGisWalker walker(file.Bytes(), group.get());
    walker.SetPage(&map, MapGisScaleY(map), colours);
    if (!walker.Walk()) {
        const QString name = QDir::toNativeSeparators(path);
        const QString line = QString::number(walker.DamagedLine());
        items::ShowMessage(QStringLiteral("%1, line %2: the record is incomplete.").arg(name, line),
                           QStringLiteral("%1，第 %2 行：记录不完整。").arg(name, line));
        return nullptr;
    }
    if (group->GetPointCount() + group->GetCurveCount() + group->GetPolygonCount() + group->GetAnnoteCount() > 0)
        colours->TellMissingOnce();
    return group;
}

} // namespace zr::mapimport
