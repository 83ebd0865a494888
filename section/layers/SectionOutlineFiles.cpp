#include "section/layers/SectionOutlineFiles.h"

#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

namespace zr::section {

namespace {

constexpr const char* kLineTag10 = "SectionLine_1.0";
constexpr const char* kLineTag20 = "SectionLine_2.0";
constexpr const char* kPolygonTag10 = "SectionPolygon_1.0";
constexpr const char* kPolygonTag20 = "SectionPolygon_2.0";

// Vertices closer than this in every component are one vertex.
constexpr double kSameVertex = 2.220446049250313e-16;

int MinKeptVertices(SectionOutlineKind kind) { return kind == SectionOutlineKind::Polygon ? 3 : 2; }

// ---- writing ------------------------------------------------------------

// The writer's checks of one item's text fields: empty when the item reads
// back as written, else why not (for the user).
QString FieldProblem(const QString& text, bool isName)
{
    const bool en = zr::IsEnglish();
    if (text.contains(QLatin1Char(',')))
        return en ? QStringLiteral("holds \",\"") : QStringLiteral("含有“,”");
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return en ? QStringLiteral("holds a line break") : QStringLiteral("含有换行符");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return en ? QStringLiteral("is empty") : QStringLiteral("为空");
    if (isName && trimmed.startsWith(QLatin1Char('/')))
        return en ? QStringLiteral("begins with \"/\"") : QStringLiteral("以“/”开头");
    return QString();
}

// Empty when the item can be written; the line for Refused otherwise.
QString ItemRefusal(const SectionExportItem& item)
{
    const bool en = zr::IsEnglish();
    struct Field {
        const QString* text;
        const char* en;
        const char* zh;
    };
    const std::array<Field, 4> fields{{{&item.Name, "name", "名称"},
                                       {&item.GroupName, "group name", "组名"},
                                       {&item.ParentViewName, "parent view name", "父视图名"},
                                       {&item.ViewName, "view name", "视图名"}}};
    for (const Field& f : fields) {
        const QString problem = FieldProblem(*f.text, f.text == &item.Name);
        if (problem.isEmpty())
            continue;
        const QString where = item.ParentViewName + QStringLiteral("->") + item.ViewName;
        return en ? QStringLiteral("\"%1\" (%2) was left out: its %3 %4.")
                        .arg(item.Name, where, QLatin1String(f.en), problem)
                  : QStringLiteral("“%1”（%2）未输出：其%3%4。").arg(item.Name, where, QString::fromUtf8(f.zh), problem);
    }
    return QString();
}

// The items that pass the checks, in order; refusals appended to `refused`.
std::vector<const SectionExportItem*> WritableItems(SectionOutlineKind kind,
                                                    const std::vector<SectionExportItem>& items, QStringList* refused)
{
    std::vector<const SectionExportItem*> kept;
    kept.reserve(items.size());
    for (const SectionExportItem& item : items) {
        if (item.Vertices.size() < std::size_t(SectionOutlineMinVertices(kind)))
            continue;
        const QString refusal = ItemRefusal(item);
        if (!refusal.isEmpty()) {
            if (refused)
                refused->append(refusal);
            continue;
        }
        kept.push_back(&item);
    }
    return kept;
}

// "%lf": fixed notation, six decimals, the digits printf gives (to_chars
// is specified as printf in the C locale, and needs no format parsing).
char* PutFixed(char* p, char* end, double v)
{
    const auto res = std::to_chars(p, end, v, std::chars_format::fixed, 6);
    return res.ptr;
}

// Builds the file in blocks and hands each full block to `sink`.
class OutlineTextWriter {
public:
    explicit OutlineTextWriter(std::function<bool(const QByteArray&)> sink) : m_sink(std::move(sink))
    {
        m_block.reserve(kBlock + kLineRoom);
    }

    bool Line(const QByteArray& text)
    {
        m_block.append(text);
        m_block.append("\r\n", 2);
        return FlushIfFull();
    }

    bool Header(const SectionExportItem& item)
    {
        QByteArray line = item.Name.toUtf8();
        line += ',';
        line += QByteArray::number(qulonglong(item.Vertices.size()));
        line += ',';
        line += item.GroupName.toUtf8();
        line += ',';
        line += QByteArray::number(item.Colour);
        line += ',';
        line += item.ParentViewName.toUtf8();
        line += ',';
        line += item.ViewName.toUtf8();
        return Line(line);
    }

    bool Vertex(const SectionOutlineVertex& v)
    {
        // Three fixed numbers of at most 317 characters each (the largest
        // double has 309 integer digits), two commas and the line break.
        char text[kLineRoom];
        char* const end = text + sizeof text;
        char* p = PutFixed(text, end, v.X);
        *p++ = ',';
        p = PutFixed(p, end, v.Y);
        *p++ = ',';
        p = PutFixed(p, end, v.Value);
        *p++ = '\r';
        *p++ = '\n';
        m_block.append(text, p - text);
        return FlushIfFull();
    }

    bool Finish() { return m_block.isEmpty() || Flush(); }

private:
    static constexpr qsizetype kBlock = qsizetype(1) << 20;
    static constexpr int kLineRoom = 1024;

    bool FlushIfFull() { return m_block.size() < kBlock || Flush(); }
    bool Flush()
    {
        const bool ok = m_sink(m_block);
        m_block.resize(0);
        return ok;
    }

    std::function<bool(const QByteArray&)> m_sink;
    QByteArray m_block;
};

// Writes tag, count and the items through `out`; false when the sink
// failed or keepGoing said stop (then `cancelled` is set).
bool WriteItems(OutlineTextWriter& out, SectionOutlineKind kind, const std::vector<const SectionExportItem*>& items,
                const std::function<bool(int, int)>& keepGoing, bool& cancelled)
{
    cancelled = false;
    if (!out.Line(SectionOutlineTag(kind)) || !out.Line(QByteArray::number(qulonglong(items.size()))))
        return false;
    const int total = int(items.size());
    for (int i = 0; i < total; ++i) {
        if (keepGoing && !keepGoing(i, total)) {
            cancelled = true;
            return false;
        }
        const SectionExportItem& item = *items[std::size_t(i)];
        if (!out.Header(item))
            return false;
        for (const SectionOutlineVertex& v : item.Vertices)
            if (!out.Vertex(v))
                return false;
    }
    return out.Finish();
}

// ---- reading ------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

struct Span {
    const char* begin = nullptr;
    const char* end = nullptr;
    qsizetype size() const { return end - begin; }
    bool empty() const { return begin == end; }
};

Span Trimmed(Span s)
{
    while (s.begin < s.end && IsBlank(*s.begin))
        ++s.begin;
    while (s.end > s.begin && IsBlank(s.end[-1]))
        --s.end;
    return s;
}

QString Decode(Span s) { return zr::DecodeLocalText(QByteArray(s.begin, s.size())); }

// The C library's atoi on a field: leading blanks, a sign, the digits
// there are; 0 when none; clamped to int.
int LeadingInt(Span s)
{
    const char* p = s.begin;
    while (p < s.end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < s.end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    long long v = 0;
    for (; p < s.end && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 1LL + INT_MAX)
            v = 1LL + INT_MAX;
    }
    v = negative ? -v : v;
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// At most this many fields matter in a line (the sixth field is the same
// whether or not the line goes on).
constexpr int kMaxFields = 6;

struct Fields {
    std::array<Span, kMaxFields> field;
    int count = 0;
};

// The split of the header lines: the text before each comma is a field, the
// remainder is trimmed again; an empty field ends the split and the rest,
// comma included, is the last field.
Fields SplitFields(Span line)
{
    Fields f;
    Span rest = Trimmed(line);
    while (f.count < kMaxFields && !rest.empty()) {
        const char* comma = std::find(rest.begin, rest.end, ',');
        if (comma == rest.end || comma == rest.begin) {
            f.field[std::size_t(f.count++)] = rest;
            break;
        }
        f.field[std::size_t(f.count++)] = Span{rest.begin, comma};
        rest = Trimmed(Span{comma + 1, rest.end});
    }
    return f;
}

class OutlineParser {
public:
    OutlineParser(const char* data, qsizetype size, qsizetype recordPiece)
        : m_begin(data), m_p(data), m_end(data + size), m_piece(recordPiece)
    {
    }

    // The next line that is neither blank nor a comment, trimmed; false at
    // the end of the text. With a piece length, a longer line is read as
    // several records of that many characters each (the line break, LF or
    // CR LF, not counted); otherwise a line is read whole.
    bool NextRecordLine(Span& line)
    {
        while (m_p < m_end) {
            const char* eol = static_cast<const char*>(std::memchr(m_p, '\n', std::size_t(m_end - m_p)));
            const char* contentEnd = eol ? eol : m_end;
            if (eol && contentEnd > m_p && contentEnd[-1] == '\r')
                --contentEnd;
            const char* next = eol ? eol + 1 : m_end;
            if (m_piece > 0 && contentEnd - m_p > m_piece)
                contentEnd = next = m_p + m_piece;
            const Span t = Trimmed(Span{m_p, contentEnd});
            m_p = next;
            if (!t.empty() && *t.begin != '/') {
                line = t;
                return true;
            }
        }
        return false;
    }

    // The line (from 1) of the reading position.
    int LineNumber() const
    {
        const auto breaks = std::count(m_begin, m_p, '\n');
        return int(std::min<std::ptrdiff_t>(breaks, INT_MAX - 1)) + 1;
    }

    // One vertex of `numbers` numbers as "%lf,%lf,..." reads them: blanks
    // and line breaks before each number, the comma right after it. The
    // last three numbers are the vertex.
    bool Vertex(int numbers, SectionOutlineVertex& v)
    {
        double n[5] = {};
        for (int j = 0; j < numbers; ++j) {
            if (j > 0) {
                if (m_p >= m_end || *m_p != ',')
                    return false;
                ++m_p;
            }
            if (!Number(n[j]))
                return false;
        }
        v.X = n[numbers - 3];
        v.Y = n[numbers - 2];
        v.Value = n[numbers - 1];
        // The line end and the blanks after a vertex go with it, so that a
        // record after the vertices starts at its first character.
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
        return true;
    }

    qsizetype Left() const { return m_end - m_p; }

private:
    bool Number(double& v)
    {
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
        const char* p = m_p;
        // from_chars takes no '+'.
        if (p < m_end && *p == '+' && p + 1 < m_end && p[1] != '-' && p[1] != '+')
            ++p;
        const auto res = std::from_chars(p, m_end, v, std::chars_format::general);
        if (res.ec == std::errc::result_out_of_range) {
            // Beyond a double: what strtod gives (an infinity or a tiny value).
            v = zr::Atof(std::string(m_p, res.ptr).c_str());
        } else if (res.ec != std::errc()) {
            return false;
        }
        m_p = res.ptr;
        return true;
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    qsizetype m_piece;
};

bool SameVertex(const SectionOutlineVertex& a, const SectionOutlineVertex& b)
{
    return std::fabs(a.X - b.X) < kSameVertex && std::fabs(a.Y - b.Y) < kSameVertex &&
           std::fabs(a.Value - b.Value) < kSameVertex;
}

bool TagMatches(Span field, const char* tag)
{
    const qsizetype n = qsizetype(std::strlen(tag));
    if (field.size() < n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char a = field.begin[i], b = tag[i];
        const char la = (a >= 'A' && a <= 'Z') ? char(a - 'A' + 'a') : a;
        const char lb = (b >= 'A' && b <= 'Z') ? char(b - 'A' + 'a') : b;
        if (la != lb)
            return false;
    }
    return true;
}

QString DamagedMessage(const QString& item, long long got, int expected, int line)
{
    return zr::IsEnglish()
               ? QStringLiteral("The file is damaged at line %4: item \"%1\" announces %2 vertices, but vertex %3 "
                                "is missing or not numbers.")
                     .arg(item)
                     .arg(expected)
                     .arg(got + 1)
                     .arg(line)
               : QStringLiteral("文件在第 %4 行已损坏：项“%1”声明有 %2 个顶点，但第 %3 个顶点缺失或不是数值。")
                     .arg(item)
                     .arg(expected)
                     .arg(got + 1)
                     .arg(line);
}

} // namespace

QByteArray SectionOutlineTag(SectionOutlineKind kind)
{
    return QByteArray(kind == SectionOutlineKind::Polygon ? kPolygonTag20 : kLineTag20);
}

QString SectionOutlineExtension(SectionOutlineKind kind)
{
    return kind == SectionOutlineKind::Polygon ? QStringLiteral(".sply") : QStringLiteral(".sline");
}

int SectionOutlineMinVertices(SectionOutlineKind kind) { return kind == SectionOutlineKind::Polygon ? 3 : 1; }

QByteArray SectionOutlineFileBytes(SectionOutlineKind kind, const std::vector<SectionExportItem>& items,
                                   SectionOutlineWriteReport* report)
{
    QStringList refused;
    const std::vector<const SectionExportItem*> kept = WritableItems(kind, items, &refused);
    QByteArray bytes;
    OutlineTextWriter out([&bytes](const QByteArray& block) {
        bytes.append(block);
        return true;
    });
    bool cancelled = false;
    WriteItems(out, kind, kept, {}, cancelled);
    if (report) {
        report->Refused = refused;
        report->ItemsWritten = int(kept.size());
    }
    return bytes;
}

bool WriteSectionOutlineFile(const QString& path, SectionOutlineKind kind, const std::vector<SectionExportItem>& items,
                             SectionOutlineWriteReport& report, const std::function<bool(int, int)>& keepGoing)
{
    const bool en = zr::IsEnglish();
    report = SectionOutlineWriteReport();
    const std::vector<const SectionExportItem*> kept = WritableItems(kind, items, &report.Refused);
    if (kept.empty()) {
        // A file of no items would only replace whatever was there by nothing.
        report.Error = kind == SectionOutlineKind::Polygon
                           ? (en ? QStringLiteral("No polygon can be written: the file was not written.")
                                 : QStringLiteral("没有可输出的多边形，未写入文件。"))
                           : (en ? QStringLiteral("No polyline can be written: the file was not written.")
                                 : QStringLiteral("没有可输出的多段线，未写入文件。"));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        report.Error = (en ? QStringLiteral("Failed to create Section file %1! %2")
                           : QStringLiteral("无法创建剖面文件 %1！%2"))
                           .arg(path, file.errorString());
        return false;
    }
    OutlineTextWriter out([&file](const QByteArray& block) { return file.write(block) == block.size(); });
    bool cancelled = false;
    if (!WriteItems(out, kind, kept, keepGoing, cancelled) || !file.commit()) {
        // Not committed: the temporary file goes and the old file stays.
        const QString why = file.errorString();
        file.cancelWriting();
        report.Error = cancelled ? (en ? QStringLiteral("Writing %1 was cancelled; the file is unchanged.")
                                       : QStringLiteral("已取消写入 %1，文件未改变。"))
                                       .arg(path)
                                 : (en ? QStringLiteral("Failed to write Section file %1! %2")
                                       : QStringLiteral("写入剖面文件 %1 失败！%2"))
                                       .arg(path, why);
        return false;
    }
    report.Written = true;
    report.ItemsWritten = int(kept.size());
    return true;
}

SectionOutlineReadResult ReadSectionOutlineBytes(const char* data, qsizetype size, SectionOutlineKind kind,
                                                 qsizetype recordPiece)
{
    SectionOutlineReadResult result;
    if (!data || size <= 0)
        return result;
    OutlineParser parser(data, size, recordPiece);
    Span line;
    if (!parser.NextRecordLine(line))
        return result;
    const bool polygon = kind == SectionOutlineKind::Polygon;
    const Span tag = SplitFields(line).field[0];
    if (TagMatches(tag, polygon ? kPolygonTag20 : kLineTag20)) {
        result.Version = 20;
    } else if (TagMatches(tag, polygon ? kPolygonTag10 : kLineTag10)) {
        result.Version = 10;
    } else {
        result.Status = SectionOutlineReadStatus::WrongTag;
        result.Message = polygon ? (zr::IsEnglish() ? QStringLiteral("This is not a section polygon file.")
                                                    : QStringLiteral("这不是剖面多边形文件。"))
                                 : (zr::IsEnglish() ? QStringLiteral("This is not a section polyline file.")
                                                    : QStringLiteral("这不是剖面多段线文件。"));
        return result;
    }
    if (!parser.NextRecordLine(line))
        return result;
    const int count = LeadingInt(SplitFields(line).field[0]);
    const int numbers = result.Version == 10 ? 5 : 3;
    const std::size_t minKept = std::size_t(MinKeptVertices(kind));
    QHash<QString, std::size_t> bodyOfGroup;
    // The smallest vertex on the file: "0,0,0" and a line break.
    const qsizetype minVertexBytes = qsizetype(2 * numbers);
    for (int item = 0; item < count; ++item) {
        if (!parser.NextRecordLine(line))
            break;
        ++result.ItemsRead;
        const Fields f = SplitFields(line);
        if (f.count < kMaxFields)
            continue;
        const int n = LeadingInt(f.field[1]);
        SectionOutlineSection section;
        if (n > 0)
            section.Vertices.reserve(std::size_t(std::min<qsizetype>(n, parser.Left() / minVertexBytes + 1)));
        // A vertex goes when it equals the vertex read just before it (not
        // the one kept before it): a run of near vertices keeps its first.
        SectionOutlineVertex previous;
        for (int k = 0; k < n; ++k) {
            SectionOutlineVertex v;
            if (!parser.Vertex(numbers, v)) {
                result.Status = SectionOutlineReadStatus::Damaged;
                result.Line = parser.LineNumber();
                result.Message = DamagedMessage(Decode(f.field[0]), k, n, result.Line);
                result.Bodies.clear();
                return result;
            }
            if (k == 0 || !SameVertex(previous, v))
                section.Vertices.push_back(v);
            previous = v;
        }
        if (polygon && section.Vertices.size() > 1 && SameVertex(section.Vertices.front(), section.Vertices.back()))
            section.Vertices.pop_back();
        if (section.Vertices.size() < minKept)
            continue;
        section.Name = Decode(f.field[0]);
        section.ParentViewName = Decode(f.field[4]);
        section.ViewName = Decode(f.field[5]);
        const QString group = Decode(f.field[2]);
        const QString key = group.toCaseFolded();
        auto found = bodyOfGroup.constFind(key);
        std::size_t body;
        if (found == bodyOfGroup.constEnd()) {
            body = result.Bodies.size();
            bodyOfGroup.insert(key, body);
            SectionOutlineBody made;
            made.GroupName = group;
            made.Colour = LeadingInt(f.field[3]);
            result.Bodies.push_back(std::move(made));
        } else {
            body = found.value();
        }
        result.Bodies[body].Sections.push_back(std::move(section));
    }
    return result;
}

SectionOutlineReadResult ReadSectionOutlineFile(const QString& path, SectionOutlineKind kind, qsizetype recordPiece)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SectionOutlineReadResult result;
        result.Status = SectionOutlineReadStatus::NoFile;
        result.Message = (zr::IsEnglish() ? QStringLiteral("Cannot open %1: %2") : QStringLiteral("无法打开 %1：%2"))
                             .arg(path, file.errorString());
        return result;
    }
    // Read whole rather than mapped: a file cut short by another program
    // while it is read must end the reading, not the process.
    const QByteArray bytes = file.readAll();
    SectionOutlineReadResult result = ReadSectionOutlineBytes(bytes, kind, recordPiece);
    if (!result.Message.isEmpty())
        result.Message = path + QStringLiteral(": ") + result.Message;
    return result;
}

} // namespace zr::section
