#include "libs/raster/GridFile.h"
#include "platform/text/ZrLanguage.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QtEndian>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zr {

namespace {

// ---- little helpers -------------------------------------------------------

bool ReadExact(QIODevice* file, void* data, qint64 size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const qint64 got = file->read(p, size);
        if (got <= 0)
            return false;
        p += got;
        size -= got;
    }
    return true;
}

template <typename T> T LoadLE(const unsigned char* p)
{
    return qFromLittleEndian<T>(p);
}

double LoadF64(const unsigned char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double LoadF32(const unsigned char* p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return double(v);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Parses a decimal number at [p, end) the way the C library's formatted
// reads do (optional sign, decimal or exponent notation, "inf", "nan"),
// taking the longest prefix that is a number. Returns the end of the number,
// or nullptr when there is none. Values too large for a double become
// infinite, too small ones zero.
const char* ParseDouble(const char* p, const char* end, double& value)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            return nullptr;
    }
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return nullptr;
    if (r.ec == std::errc::result_out_of_range) {
        // Tell an exponent that is far too large from one far too small.
        bool tiny = false;
        for (const char* q = p; q < r.ptr; ++q)
            if ((*q == 'e' || *q == 'E') && q + 1 < r.ptr && q[1] == '-')
                tiny = true;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    value = negative ? -v : v;
    return r.ptr;
}

// Parses an integer the way "%d" does; fails beyond the int32 range.
const char* ParseInt(const char* p, const char* end, int32_t& value)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || *p < '0' || *p > '9')
        return nullptr;
    int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return nullptr;
        ++p;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return nullptr;
    value = int32_t(v);
    return p;
}

// Formatted reads of a text header from a device: looks ahead without
// consuming, then consumes exactly what was parsed, so the device ends at the
// first value.
class HeaderScanner {
public:
    explicit HeaderScanner(QIODevice* file)
        : m_file(file)
    {
        // Headers are a few lines; long runs of blanks are the most they can
        // legitimately add.
        m_data = file->peek(64 * 1024);
    }
    // "%s": a run of non-blank characters after any blanks.
    bool Word()
    {
        QByteArray ignored;
        return Word(ignored);
    }
    bool Word(QByteArray& word)
    {
        SkipSpace();
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && !IsSpace(m_data[m_pos]))
            ++m_pos;
        word = m_data.mid(start, m_pos - start);
        return m_pos > start;
    }
    // Where the scan stands, to look ahead and come back.
    qsizetype Pos() const { return m_pos; }
    void SetPos(qsizetype pos) { m_pos = pos; }
    bool Int(int32_t& value)
    {
        SkipSpace();
        const char* b = m_data.constData() + m_pos;
        const char* e = ParseInt(b, m_data.constData() + m_data.size(), value);
        if (!e)
            return false;
        m_pos += e - b;
        return true;
    }
    bool Double(double& value)
    {
        SkipSpace();
        const char* b = m_data.constData() + m_pos;
        const char* e = ParseDouble(b, m_data.constData() + m_data.size(), value);
        if (!e)
            return false;
        m_pos += e - b;
        return true;
    }
    void SkipSpace()
    {
        while (m_pos < m_data.size() && IsSpace(m_data[m_pos]))
            ++m_pos;
    }
    // Moves the device past what was parsed.
    bool Commit() { return m_file->skip(m_pos) == m_pos; }

private:
    QIODevice* m_file;
    QByteArray m_data;
    qsizetype m_pos = 0;
};

bool SurferSpacing(GridFileHeader& h, double xlo, double xhi, double ylo, double yhi, double zlo, double zhi)
{
    // One column or one row leaves the spacing undefined: such grids are
    // refused rather than given an invented cell size.
    if (h.columns < 2 || h.rows < 2)
        return false;
    h.originX = xlo;
    h.originY = ylo;
    h.cellWidth = (xhi - xlo) / (h.columns - 1);
    h.cellHeight = (yhi - ylo) / (h.rows - 1);
    h.zMin = zlo;
    h.zMax = zhi;
    h.nullValue = kSurferNullValue;
    return true;
}

bool TruncatedCount(float v, int32_t& out)
{
    const double d = std::trunc(double(v));
    if (!(d >= double(std::numeric_limits<int32_t>::min()) && d <= double(std::numeric_limits<int32_t>::max())))
        return false;
    out = int32_t(d);
    return true;
}

bool StartsWithNoCase(const char* data, qsizetype size, const char* word)
{
    const qsizetype n = qsizetype(std::strlen(word));
    if (size < n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = data[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Sizes a grid's buffer. Large grids ask for huge pages before the memory
// is first touched: on a 4000 x 4000 grid that saves more time than the
// whole read takes otherwise.
void SizeBuffer(std::vector<double>& values, size_t count)
{
    values.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (count * sizeof(double) >= 2 * kHuge) {
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(values.data()) + kHuge - 1) & ~(kHuge - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(values.data() + count)) & ~(kHuge - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint; failure is harmless
    }
#endif
    values.resize(count);
}

GridReadResult Failure(GridReadStatus status, QString english, QString chinese)
{
    return {status, std::move(english), std::move(chinese)};
}

GridReadResult Unsupported()
{
    return Failure(GridReadStatus::Unsupported, QStringLiteral("Unsupported Format!"), QStringLiteral("不支持的格式！"));
}

GridReadResult OpenFailed()
{
    return Failure(GridReadStatus::OpenFailed, QStringLiteral("Failed to open the grid!"), QStringLiteral("无法打开网格！"));
}

bool IsTextKind(GridFileType kind)
{
    return kind == GridFileArcAscii || kind == GridFileSurferText;
}

// Bytes per stored value of a binary kind.
int ValueBytes(GridFileType kind)
{
    return (kind == GridFileEncom || kind == GridFileSurfer6Binary) ? 4 : 8;
}

bool ReadHeaderOfKind(GridFileType kind, QIODevice* file, GridFileHeader& h)
{
    switch (kind) {
    case GridFileNative: return ReadNativeGridHeader(file, h);
    case GridFileArcAscii: return ReadArcAsciiGridHeader(file, h);
    case GridFileEncom: return ReadEncomGridHeader(file, h);
    case GridFileSurfer7: return ReadSurfer7GridHeader(file, h);
    case GridFileSurferText: return ReadSurferAsciiGridHeader(file, h);
    case GridFileSurfer6Binary: return ReadSurfer6BinaryGridHeader(file, h);
    case GridFileUnknown: break;
    }
    return false;
}

// Opens `path`, reads its header and checks that the sizes it claims fit the
// data the file holds. On success the file is left at the first value and
// `nodes` holds columns * rows.
GridReadResult OpenAndCheck(const QString& path, QFile& file, GridFileType& kind, GridFileHeader& h, qint64& nodes)
{
    kind = SniffGridFileType(path);
    if (kind == GridFileUnknown)
        return Unsupported();
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return OpenFailed();
    const QString name = QFileInfo(path).fileName();
    if (!ReadHeaderOfKind(kind, &file, h))
        return Failure(GridReadStatus::BadHeader,
                       QStringLiteral("The header of the grid file %1 cannot be read.").arg(name),
                       QStringLiteral("无法读取网格文件%1的文件头。").arg(name));
    if (h.columns <= 0 || h.rows <= 0)
        return Failure(GridReadStatus::BadHeader,
                       QStringLiteral("The grid file %1 is damaged: it gives %2 columns and %3 rows.")
                           .arg(name).arg(h.columns).arg(h.rows),
                       QStringLiteral("网格文件%1已损坏：列数为%2，行数为%3。").arg(name).arg(h.columns).arg(h.rows));
    const qint64 remaining = std::max<qint64>(0, file.size() - file.pos());
    int64_t count = 0;
    int64_t need = 0;
    bool fits = !__builtin_mul_overflow(int64_t(h.columns), int64_t(h.rows), &count);
    if (fits) {
        if (IsTextKind(kind))
            // Each value takes a character and all but the last a separator.
            fits = count <= (remaining + 1) / 2;
        else
            fits = !__builtin_mul_overflow(count, int64_t(ValueBytes(kind)), &need) && need <= remaining;
    }
    if (fits && uint64_t(count) > std::vector<double>().max_size())
        fits = false;
    if (!fits)
        return Failure(GridReadStatus::BadHeader,
                       QStringLiteral("The grid file %1 is damaged or cut short: %2 x %3 nodes need more data "
                                      "than the file holds.")
                           .arg(name).arg(h.columns).arg(h.rows),
                       QStringLiteral("网格文件%1已损坏或不完整：%2 x %3个节点所需的数据超出了文件的内容。")
                           .arg(name).arg(h.columns).arg(h.rows));
    nodes = count;
    return {};
}

// Applies the null rule to one value and keeps the range.
struct ValueSink {
    double nullValue;
    double zMin = std::numeric_limits<double>::infinity();
    double zMax = -std::numeric_limits<double>::infinity();
    qsizetype valid = 0;

    inline double Take(double v)
    {
        if (std::fabs(v - nullValue) < kGridNullTolerance)
            return v;
        if (!(std::fabs(v) <= kGridNullMagnitude))  // NaN included
            return nullValue;
        if (v < zMin)
            zMin = v;
        if (v > zMax)
            zMax = v;
        ++valid;
        return v;
    }
};

bool RowsReversed(GridFileType kind)
{
    return kind != GridFileNative && kind != GridFileArcAscii;
}

// Calls the progress callback and polls for a cancel; false when cancelled.
struct ReadControl {
    const GridReadOptions& options;
    int rows;

    bool Step(int row) const
    {
        if (options.progress)
            options.progress(rows, row);
        return !(options.cancelled && options.cancelled());
    }
};

GridReadResult ValueError(const QString& name, qint64 index, int columns)
{
    const qint64 row = index / columns + 1;
    const qint64 col = index % columns + 1;
    return Failure(GridReadStatus::BadData,
                   QStringLiteral("A value of the grid file %1 cannot be read (file row %2, column %3).")
                       .arg(name).arg(row).arg(col),
                   QStringLiteral("无法读取网格文件%1的数值（文件第%2行，第%3列）。").arg(name).arg(row).arg(col));
}

GridReadResult Cancelled(const QString& name)
{
    return Failure(GridReadStatus::Cancelled, QStringLiteral("Loading the grid file %1 was cancelled.").arg(name),
                   QStringLiteral("已取消加载网格文件%1。").arg(name));
}

constexpr qint64 kBlockBytes = 4 * 1024 * 1024;

GridReadResult ReadBinaryValues(QFile& file, GridFileType kind, GridRaster& g, ValueSink& sink,
                                const ReadControl& control, const QString& name)
{
    const int cols = g.geometry.columns;
    const int rows = g.geometry.rows;
    const int width = ValueBytes(kind);
    const bool reversed = RowsReversed(kind);
    const qint64 total = qint64(cols) * rows;
    const qint64 perBlock = kBlockBytes / width;
    auto rowStart = [&](int fileRow) {
        return g.values.data() + qsizetype(reversed ? rows - 1 - fileRow : fileRow) * cols;
    };
    // Doubles stored as this machine keeps them go straight into the grid
    // and are checked where they land: no second copy of the data.
    if (width == 8 && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        const qint64 rowBytes = qint64(cols) * 8;
        if (!reversed) {
            for (qint64 done = 0; done < total;) {
                if (!control.Step(int(done / cols)))
                    return Cancelled(name);
                const qint64 n = std::min(perBlock, total - done);
                double* out = g.values.data() + done;
                if (!ReadExact(&file, out, n * 8))
                    return ValueError(name, done, cols);
                for (qint64 i = 0; i < n; ++i)
                    out[i] = sink.Take(out[i]);
                done += n;
            }
            return {};
        }
        if (rowBytes >= 16 * 1024) {
            const int rowsPerStep = int(std::max<qint64>(1, kBlockBytes / rowBytes));
            for (int fileRow = 0; fileRow < rows; ++fileRow) {
                if (fileRow % rowsPerStep == 0 && !control.Step(fileRow))
                    return Cancelled(name);
                double* out = rowStart(fileRow);
                if (!ReadExact(&file, out, rowBytes))
                    return ValueError(name, qint64(fileRow) * cols, cols);
                for (int c = 0; c < cols; ++c)
                    out[c] = sink.Take(out[c]);
            }
            return {};
        }
    }
    std::vector<unsigned char> block(size_t(std::min(perBlock, total) * width));
    int fileRow = 0;
    int col = 0;
    double* out = rowStart(0);
    for (qint64 done = 0; done < total;) {
        if (!control.Step(fileRow))
            return Cancelled(name);
        const qint64 n = std::min(perBlock, total - done);
        if (!ReadExact(&file, block.data(), n * width))
            return ValueError(name, done, cols);
        const unsigned char* in = block.data();
        for (qint64 left = n; left > 0;) {
            // The rest of the current row, or what is left of the block.
            const int m = int(std::min<qint64>(left, cols - col));
            if (width == 8) {
                for (int c = 0; c < m; ++c)
                    out[col + c] = sink.Take(LoadF64(in + qsizetype(c) * 8));
            } else {
                for (int c = 0; c < m; ++c)
                    out[col + c] = sink.Take(LoadF32(in + qsizetype(c) * 4));
            }
            in += qsizetype(m) * width;
            left -= m;
            col += m;
            if (col == cols) {
                col = 0;
                if (++fileRow < rows)
                    out = rowStart(fileRow);
            }
        }
        done += n;
    }
    return {};
}

GridReadResult ReadTextValues(QFile& file, GridFileType kind, GridRaster& g, ValueSink& sink,
                              const ReadControl& control, const QString& name)
{
    const int cols = g.geometry.columns;
    const int rows = g.geometry.rows;
    const bool reversed = RowsReversed(kind);
    // A number longer than this is not a number of any grid.
    constexpr qsizetype kLongestToken = 4096;
    // A small file needs no more than itself (and a byte to see its end).
    const qint64 remaining = std::max<qint64>(0, file.size() - file.pos());
    std::vector<char> buf(static_cast<size_t>(std::clamp<qint64>(remaining + 1, 2 * kLongestToken, kBlockBytes)));
    qsizetype pos = 0;
    qsizetype end = 0;
    bool eof = false;
    auto refill = [&]() {
        std::memmove(buf.data(), buf.data() + pos, size_t(end - pos));
        end -= pos;
        pos = 0;
        while (!eof && end < qsizetype(buf.size())) {
            const qint64 got = file.read(buf.data() + end, qint64(buf.size()) - end);
            if (got <= 0)
                eof = true;
            else
                end += qsizetype(got);
        }
    };
    qint64 index = 0;
    int nextStepRow = 0;
    const int stepRows = std::max(1, int(kBlockBytes / 16 / cols));
    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        if (fileRow == nextStepRow) {
            if (!control.Step(fileRow))
                return Cancelled(name);
            nextStepRow += stepRows;
        }
        double* out = g.values.data() + qsizetype(reversed ? rows - 1 - fileRow : fileRow) * cols;
        for (int c = 0; c < cols; ++c, ++index) {
            // Skip blanks, keeping enough text behind them that the number
            // that follows cannot be cut off at the end of the buffer.
            for (;;) {
                if (end - pos < kLongestToken && !eof)
                    refill();
                while (pos < end && IsSpace(buf[size_t(pos)]))
                    ++pos;
                if (eof || end - pos >= kLongestToken)
                    break;
            }
            if (pos >= end)
                return ValueError(name, index, cols);
            double v;
            const char* b = buf.data() + pos;
            const char* e = ParseDouble(b, buf.data() + end, v);
            if (!e || (e == buf.data() + end && !eof))
                return ValueError(name, index, cols);
            pos += e - b;
            out[c] = sink.Take(v);
        }
    }
    return {};
}

} // namespace

QString GridReadResult::Message() const
{
    if (status == GridReadStatus::Ok)
        return {};
    return IsEnglish() ? english : chinese;
}

GridFileType ClassifyGridFileStart(const char* data, qsizetype size)
{
    if (!data || size <= 0)
        return GridFileUnknown;
    if (StartsWithNoCase(data, size, "zoral"))
        return GridFileNative;
    // An Arc ASCII header may open with any of its keywords.
    for (const char* key : {"ncols", "nrows", "xllcorner", "yllcorner", "xllcenter", "yllcenter", "cellsize"})
        if (StartsWithNoCase(data, size, key))
            return GridFileArcAscii;
    if (StartsWithNoCase(data, size, "model") || StartsWithNoCase(data, size, "encom")
        || StartsWithNoCase(data, size, "etquick"))
        return GridFileEncom;
    if (StartsWithNoCase(data, size, "dsrb"))
        return GridFileSurfer7;
    if (StartsWithNoCase(data, size, "dsaa"))
        return GridFileSurferText;
    if (StartsWithNoCase(data, size, "dsbb"))
        return GridFileSurfer6Binary;
    return GridFileUnknown;
}

GridFileType SniffGridFileType(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return GridFileUnknown;
    char start[10];
    const qint64 got = file.read(start, sizeof start);
    return got > 0 ? ClassifyGridFileStart(start, got) : GridFileUnknown;
}

bool ReadNativeGridHeader(QIODevice* file, GridFileHeader& h)
{
    if (!file)
        return false;
    char tag[30];
    if (!ReadExact(file, tag, sizeof tag))
        return false;
    const char* zero = static_cast<const char*>(std::memchr(tag, 0, sizeof tag));
    const qsizetype tagLen = zero ? zero - tag : qsizetype(sizeof tag);
    double version = 0.0;
    for (qsizetype i = tagLen - 1; i >= 0; --i) {
        if (tag[i] != '_')
            continue;
        // The leading numeric part of the text after the underscore.
        const char* p = tag + i + 1;
        const char* e = tag + tagLen;
        while (p < e && IsSpace(*p))
            ++p;
        if (!ParseDouble(p, e, version))
            version = 0.0;
        break;
    }
    const bool old = version < 1.0;
    unsigned char b[487 + 88];
    const qint64 size = old ? 487 + 80 : 88;
    if (!ReadExact(file, b, size))
        return false;
    const unsigned char* p = old ? b + 487 : b;
    h.columns = LoadLE<qint32>(p);
    h.rows = LoadLE<qint32>(p + 4);
    h.originX = LoadF64(p + 8);
    h.originY = LoadF64(p + 16);
    h.cellWidth = LoadF64(p + 24);
    p += 32;
    if (old) {
        h.cellHeight = h.cellWidth;
    } else {
        h.cellHeight = LoadF64(p);
        p += 8;
    }
    h.nullValue = LoadF64(p);
    h.validCount = LoadLE<qint32>(p + 8);
    h.nullCount = LoadLE<qint32>(p + 12);
    h.zMax = LoadF64(p + 16);
    h.zMin = LoadF64(p + 24);
    h.mean = LoadF64(p + 32);
    h.stdDev = LoadF64(p + 40);
    return true;
}

bool ReadArcAsciiGridHeader(QIODevice* file, GridFileHeader& h)
{
    if (!file)
        return false;
    // Keyword and value pairs in any order and letter case, up to the first
    // word that is a number: that is the first value. The position keys give
    // either the outer corner of the lower-left cell (xllcorner, yllcorner),
    // whose node lies half a cell inside, or that node itself (xllcenter,
    // yllcenter). The cell size is one "cellsize" or a "dx" and a "dy".
    // NODATA_value may be left out: the grid then has no nulls. A keyword said
    // twice counts the first time, one of no meaning here is passed over with
    // its value, and where both forms are given the corner and the cell size
    // win (as GDAL reads such files).
    HeaderScanner s(file);
    enum Key { Cols, Rows, XCorner, YCorner, XCenter, YCenter, CellSize, Dx, Dy, NoData, KeyCount };
    static const char* const names[KeyCount] = {"ncols",     "nrows",    "xllcorner", "yllcorner",
                                                "xllcenter", "yllcenter", "cellsize", "dx",
                                                "dy",        "nodata_value"};
    bool seen[KeyCount] = {};
    double values[KeyCount] = {};
    int32_t cols = 0;
    int32_t rows = 0;
    for (;;) {
        const qsizetype before = s.Pos();
        QByteArray word;
        if (!s.Word(word))
            break;  // nothing after the header
        double number = 0.0;
        const char* wb = word.constData();
        const char* we = wb + word.size();
        if (ParseDouble(wb, we, number) == we) {
            s.SetPos(before);  // the first value: the header has ended
            break;
        }
        const QByteArray key = word.toLower();
        int k = 0;
        while (k < KeyCount && key != names[k])
            ++k;
        if (k == KeyCount || seen[k]) {
            if (!s.Word())
                return false;
            continue;
        }
        seen[k] = true;
        const bool ok = k == Cols ? s.Int(cols) : k == Rows ? s.Int(rows) : s.Double(values[k]);
        if (!ok)
            return false;
    }
    const bool hasX = seen[XCorner] || seen[XCenter];
    const bool hasY = seen[YCorner] || seen[YCenter];
    const bool hasCell = seen[CellSize] || (seen[Dx] && seen[Dy]);
    if (!seen[Cols] || !seen[Rows] || !hasX || !hasY || !hasCell)
        return false;
    GridFileHeader r = h;
    r.columns = cols;
    r.rows = rows;
    r.cellWidth = seen[CellSize] ? values[CellSize] : values[Dx];
    r.cellHeight = seen[CellSize] ? values[CellSize] : values[Dy];
    r.originX = seen[XCorner] ? values[XCorner] + 0.5 * r.cellWidth : values[XCenter];
    r.originY = seen[YCorner] ? values[YCorner] + 0.5 * r.cellHeight : values[YCenter];
    // Without a NODATA_value no node is null: the default null lies beyond
    // the magnitude any valid value may have.
    r.nullValue = seen[NoData] ? values[NoData] : kSurferNullValue;
    if (!std::isfinite(r.originX) || !std::isfinite(r.originY) || !std::isfinite(r.cellWidth)
        || !std::isfinite(r.cellHeight))
        return false;
    if (!s.Commit())
        return false;
    h = r;
    return true;
}

bool ReadEncomGridHeader(QIODevice* file, GridFileHeader& h)
{
    if (!file)
        return false;
    unsigned char b[240];
    if (!ReadExact(file, b, sizeof b))
        return false;
    auto field = [&](int i) { return float(LoadF32(b + 176 + i * 8 + 4)); };
    GridFileHeader r = h;
    r.nullValue = field(0);
    if (!TruncatedCount(field(1), r.rows) || !TruncatedCount(field(2), r.columns))
        return false;
    r.originX = field(3);
    r.originY = field(4);
    r.cellWidth = field(5);
    r.cellHeight = field(6);
    h = r;
    return true;
}

bool ReadSurfer7GridHeader(QIODevice* file, GridFileHeader& h)
{
    if (!file)
        return false;
    unsigned char b[100];
    if (!ReadExact(file, b, sizeof b))
        return false;
    h.rows = LoadLE<qint32>(b + 20);
    h.columns = LoadLE<qint32>(b + 24);
    h.originX = LoadF64(b + 28);
    h.originY = LoadF64(b + 36);
    h.cellWidth = LoadF64(b + 44);
    h.cellHeight = LoadF64(b + 52);
    h.zMin = LoadF64(b + 60);
    h.zMax = LoadF64(b + 68);
    h.nullValue = LoadF64(b + 84);
    return true;
}

bool ReadSurferAsciiGridHeader(QIODevice* file, GridFileHeader& h)
{
    if (!file)
        return false;
    HeaderScanner s(file);
    GridFileHeader r = h;
    double xlo, xhi, ylo, yhi, zlo, zhi;
    if (!s.Word() || !s.Int(r.columns) || !s.Int(r.rows) || !s.Double(xlo) || !s.Double(xhi) || !s.Double(ylo)
        || !s.Double(yhi) || !s.Double(zlo) || !s.Double(zhi))
        return false;
    // The last formatted read ends with a line break, which eats blanks.
    s.SkipSpace();
    if (!SurferSpacing(r, xlo, xhi, ylo, yhi, zlo, zhi) || !s.Commit())
        return false;
    h = r;
    return true;
}

bool ReadSurfer6BinaryGridHeader(QIODevice* file, GridFileHeader& h)
{
    if (!file)
        return false;
    unsigned char b[56];
    if (!ReadExact(file, b, sizeof b))
        return false;
    GridFileHeader r = h;
    r.columns = LoadLE<qint16>(b + 4);
    r.rows = LoadLE<qint16>(b + 6);
    if (!SurferSpacing(r, LoadF64(b + 8), LoadF64(b + 16), LoadF64(b + 24), LoadF64(b + 32), LoadF64(b + 40),
                       LoadF64(b + 48)))
        return false;
    h = r;
    return true;
}

GridReadResult ReadGridFileHeader(const QString& path, GridFileHeader& header, GridFileType* kind)
{
    QFile file;
    GridFileType k = GridFileUnknown;
    GridFileHeader h = header;
    qint64 nodes = 0;
    GridReadResult r = OpenAndCheck(path, file, k, h, nodes);
    if (kind)
        *kind = k;
    if (r.Ok())
        header = h;
    return r;
}

GridReadResult ReadGridFile(const QString& path, GridRaster& out, const GridReadOptions& options)
{
    QFile file;
    GridRaster g;
    qint64 nodes = 0;
    GridReadResult r = OpenAndCheck(path, file, g.kind, g.header, nodes);
    if (!r.Ok())
        return r;
    const GridFileHeader& h = g.header;
    g.geometry = {h.columns, h.rows, h.originX, h.originY, h.cellWidth, h.cellHeight, h.nullValue};
    SizeBuffer(g.values, size_t(nodes));
    ValueSink sink{h.nullValue};
    const ReadControl control{options, h.rows};
    const QString name = QFileInfo(path).fileName();
    r = IsTextKind(g.kind) ? ReadTextValues(file, g.kind, g, sink, control, name)
                           : ReadBinaryValues(file, g.kind, g, sink, control, name);
    if (!r.Ok())
        return r;
    if (options.progress)
        options.progress(h.rows, h.rows - 1);
    g.validCount = sink.valid;
    if (sink.valid > 0) {
        g.zMin = sink.zMin;
        g.zMax = sink.zMax;
    }
    out = std::move(g);
    return r;
}

GridStatistics ComputeGridStatistics(std::span<const double> values, double nullValue)
{
    GridStatistics s;
    double sum = 0.0;
    for (double v : values) {
        // Not-a-number would poison every figure; it counts as missing.
        if (v == nullValue || std::isnan(v))
            continue;
        ++s.validCount;
        if (v > s.zMax)
            s.zMax = v;
        if (v < s.zMin)
            s.zMin = v;
        sum += v;
    }
    if (s.validCount == 0)
        return s;
    s.mean = sum / double(s.validCount);
    if (s.validCount < 2)
        return s;
    double squares = 0.0;
    for (double v : values) {
        if (v == nullValue || std::isnan(v))
            continue;
        const double d = v - s.mean;
        squares += d * d;
    }
    s.stdDev = std::sqrt(squares / double(s.validCount - 1));
    return s;
}

bool WriteNativeGrid(const QString& path, const GridGeometry& geo, std::span<const double> values, QString* error)
{
    auto fail = [&]() {
        if (error)
            *error = IsEnglish() ? QStringLiteral("Failed to write to the file") : QStringLiteral("无法写入文件");
        return false;
    };
    int64_t count = 0;
    if (geo.columns < 0 || geo.rows < 0 || __builtin_mul_overflow(int64_t(geo.columns), int64_t(geo.rows), &count)
        || count != int64_t(values.size()) || count > std::numeric_limits<int32_t>::max())
        return fail();
    const GridStatistics st = ComputeGridStatistics(values, geo.nullValue);
    std::array<unsigned char, 118> head{};
    std::memcpy(head.data(), "Zoral_1.0", 9);
    auto putI = [&](int at, qint32 v) { qToLittleEndian<qint32>(v, head.data() + at); };
    auto putD = [&](int at, double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian<quint64>(bits, head.data() + at);
    };
    putI(30, geo.columns);
    putI(34, geo.rows);
    putD(38, geo.originX);
    putD(46, geo.originY);
    putD(54, geo.cellWidth);
    putD(62, geo.cellHeight);
    putD(70, geo.nullValue);
    putI(78, qint32(st.validCount));
    putI(82, qint32(count - st.validCount));
    putD(86, st.zMax);
    putD(94, st.zMin);
    putD(102, st.mean);
    putD(110, st.stdDev);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) != qint64(head.size()))
        return fail();
    // Values go out in blocks, little-endian whatever the machine.
    std::vector<unsigned char> block;
    constexpr size_t kPerBlock = 512 * 1024;
    for (size_t at = 0; at < values.size(); at += kPerBlock) {
        const size_t n = std::min(kPerBlock, values.size() - at);
        block.resize(n * 8);
        for (size_t i = 0; i < n; ++i) {
            quint64 bits;
            std::memcpy(&bits, &values[at + i], sizeof bits);
            qToLittleEndian<quint64>(bits, block.data() + i * 8);
        }
        if (file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size())) != qint64(block.size()))
            return fail();
    }
    if (!file.commit())
        return fail();
    return true;
}

} // namespace zr
