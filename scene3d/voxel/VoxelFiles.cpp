// The three voxel file formats: the regular binary file ("ZRVOXEL_1.0", the
// older "VOXEL"), the lithology binary file ("ZRLITHVOXEL_1.0") and the
// rectilinear text model ("ZrGraMag3DModel_1.0").
//
// Readers take the header on trust for nothing: every count must be
// positive and every array must fit in the bytes the file still holds before
// anything is allocated, so a damaged or hostile header fails cleanly. Cell
// values are read one layer per call straight into the model's buffer.
// Writers go through the atomic writer, so a failed save leaves the previous
// file in place.
#include "scene3d/voxel/VoxelModel.h"

#include "map/model/MapProgress.h"
#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

namespace zr::scene3d::voxel {

namespace {

// The longest tag, the 19 characters of kModelTag, still leaves one NUL in a 20-byte block, so a
// written tag is closed by at least one zero and TagText finds its end.
constexpr int kTagBlock = 20;
constexpr int kHeaderBytes = 4 * 4 + 6 * 8; // surface mode, nx, ny, nz, x0 … dz

// The readers compare these tags by a fixed prefix length (11, 15 and 19 characters, the full
// length of each), so a longer or shorter tag needs its length changed at every comparison.
const char* const kRegularTag = "ZRVOXEL_1.0";
const char* const kLithologyTag = "ZRLITHVOXEL_1.0";
const char* const kModelTag = "ZrGraMag3DModel_1.0";

QString ReadTitle()
{
    return QCoreApplication::translate("VoxelModel", "Read Voxel File");
}

// The text of a tag block up to its first NUL.
QByteArray TagText(const char* block, qint64 size)
{
    // A failed read hands over -1 as the size, which becomes 0 here and gives an empty text that
    // matches no tag.
    const qint64 n = std::max<qint64>(0, size);
    const void* nul = std::memchr(block, 0, static_cast<std::size_t>(n));
    return QByteArray(block, nul ? static_cast<qsizetype>(static_cast<const char*>(nul) - block) : n);
}

bool StartsWithNoCase(const QByteArray& text, const char* prefix, int length)
{
    // The size test comes first, so a file shorter than the tag is refused and no byte past the
    // text is compared.
    return text.size() >= length && qstrnicmp(text.constData(), prefix, static_cast<std::size_t>(length)) == 0;
}

std::int32_t Int32At(const char* p)
{
    return qFromLittleEndian<std::int32_t>(p);
}

double DoubleAt(const char* p)
{
    // The eight bytes are put in order as an integer and copied into the double, so neither
    // alignment nor aliasing rules matter and every bit pattern, NaN included, arrives unchanged.
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void FromLittleEndian(double* values, std::size_t n)
{
    // The conversion is done in place: DoubleAt takes all eight bytes of a value before the result
    // is stored over them. On a little-endian host the file's bytes are already right and nothing
    // is done.
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        for (std::size_t i = 0; i < n; ++i)
            values[i] = DoubleAt(reinterpret_cast<const char*>(values + i));
    } else {
        Q_UNUSED(values);
        Q_UNUSED(n);
    }
}

// n·m·… in 64 bits; false on overflow or a negative factor.
bool CheckedProduct(std::initializer_list<qint64> factors, qint64& out)
{
    // A factor of 0 is allowed and gives 0, so callers that need a positive count test it
    // themselves. `out` is set only on success.
    qint64 p = 1;
    for (const qint64 f : factors) {
        if (f < 0 || __builtin_mul_overflow(p, f, &p))
            return false;
    }
    out = p;
    return true;
}

// The global progress of one read: caption, begin, end on every way out.
class ReadProgress {
public:
    ReadProgress()
    {
        zr::model::SetGlobalProgressTitle(ReadTitle());
        zr::model::BeginGlobalProgress(500);
        // The answer to the first step is kept, so a cancel that comes this early makes the first
        // call of Step return false.
        m_cancelled = !zr::model::StepGlobalProgress(0, 100);
    }
    // The readers leave from many places, and the destructor ends the progress on each of them. A
    // copy would end it a second time, hence the deleted copy operations below.
    ~ReadProgress() { zr::model::EndGlobalProgress(); }
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;

    // False once the user cancelled.
    bool Step(qint64 step, qint64 total)
    {
        // A cancel is final: once it is noted, no further step is reported and each later call
        // returns false.
        if (!m_cancelled && !zr::model::StepGlobalProgress(step, total))
            m_cancelled = true;
        return !m_cancelled;
    }
    void Finish() { zr::model::StepGlobalProgress(100, 100); }

private:
    bool m_cancelled = false;
};

// Reads exactly n bytes; false when the file holds fewer.
bool ReadExactly(QFile& file, void* data, qint64 n)
{
    char* p = static_cast<char*>(data);
    // One read may deliver fewer bytes than asked, so the loop goes on until n is used up. The end
    // of the file gives 0 and an error -1, and both fail. With n = 0 the file is not touched and
    // the result is true.
    while (n > 0) {
        const qint64 got = file.read(p, n);
        if (got <= 0)
            return false;
        p += got;
        n -= got;
    }
    return true;
}

// Reads ny × nx doubles (a surface) into `out`; false when short.
bool ReadSurface(QFile& file, qint64 count, std::vector<double>& out)
{
    // The bytes left are divided by 8 instead of multiplying the count, so a huge count cannot
    // overflow the test, and it is refused before the vector is allocated.
    if (count < 0 || count > (file.size() - file.pos()) / 8)
        return false;
    std::vector<double> values(static_cast<std::size_t>(count));
    if (!ReadExactly(file, values.data(), count * 8))
        return false;
    FromLittleEndian(values.data(), values.size());
    // The target is replaced only once the whole surface has been read, so a short file leaves its
    // old content alone.
    out.swap(values);
    return true;
}

// Little-endian writes of the binary formats.
void PutInt(CArchive& ar, std::int32_t v)
{
    char b[4];
    qToLittleEndian<std::int32_t>(v, b);
    ar.Write(b, 4);
}

void PutDouble(CArchive& ar, double v)
{
    // This is the reverse of DoubleAt: the bits travel through an integer, so the value in the
    // file is bit for bit the one in memory.
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian<quint64>(bits, b);
    ar.Write(b, 8);
}

void PutDoubles(CArchive& ar, const double* values, std::size_t n)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // In pieces smaller than the archive's block: they pass through its
        // buffer, and the atomic writer puts each on the disk while the next
        // is gathered (one huge write would bypass that overlap).
        constexpr std::size_t kPiece = std::size_t(32) << 10; // doubles (256 KB)
        // For n = 70000 the pieces hold 32768, 32768 and 4464 doubles; with n = 0 nothing is
        // written.
        for (std::size_t at = 0; at < n; at += kPiece)
            ar.Write(values + at, static_cast<qint64>(std::min(kPiece, n - at) * sizeof(double)));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            PutDouble(ar, values[i]);
    }
}

void PutByte(CArchive& ar, std::uint8_t v)
{
    ar.Write(&v, 1);
}

void PutTagAndHeader(CArchive& ar, const char* tag, const VoxelModel& m)
{
    // The zero-filled block pads the tag to 20 bytes. The header follows with four integers and
    // six doubles, 64 bytes, in exactly the order readVoxel picks them apart, so the values start
    // at byte 84. A change of order here must be made there too.
    char block[kTagBlock] = {};
    std::memcpy(block, tag, std::min<std::size_t>(std::strlen(tag), kTagBlock));
    ar.Write(block, kTagBlock);
    PutInt(ar, m.SurfaceMode);
    PutInt(ar, m.nx);
    PutInt(ar, m.ny);
    PutInt(ar, m.nz);
    PutDouble(ar, m.x0);
    PutDouble(ar, m.y0);
    PutDouble(ar, m.z0);
    PutDouble(ar, m.dx);
    PutDouble(ar, m.dy);
    PutDouble(ar, m.dz);
}

bool HasWellFormedCells(const VoxelModel& m)
{
    // The writers send the whole of Values under the counts nx, ny, nz. If the two disagreed, the
    // reader would take cell values for surfaces or run out of bytes, so such a model is not
    // written.
    return m.CellCount() > 0 && m.Values.size() == m.CellCount();
}

} // namespace

bool VoxelModel::fail(VoxelReadResult result)
{
    // Records the reason and returns false, so that a reader can leave with a single return
    // statement.
    m_readResult = result;
    return false;
}

bool VoxelModel::LoadFile(const QString& path)
{
    return ReadFileByTag(path);
}

bool VoxelModel::ReadFileByTag(const QString& path)
{
    // The block below closes the file again before the chosen reader opens it by path. Only the
    // tag is looked at here, and each reader checks it once more because it can also be called
    // directly.
    QByteArray text;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(VoxelReadResult::NotFound);
        char block[kTagBlock] = {};
        const qint64 got = file.read(block, kTagBlock);
        text = TagText(block, got);
    }
    // This test is wider than the reader's: a tag such as "ZRVOXEL_2.0" is sent on as a regular
    // file and refused there with NotVoxel, since the reader wants all 11 characters or the older
    // "VOXEL".
    if (StartsWithNoCase(text, "ZRVOXEL", 7) || StartsWithNoCase(text, "VOXEL", 5))
        return ReadVoxelFile(path);
    if (StartsWithNoCase(text, kLithologyTag, 15))
        return ReadLithologyVoxelFile(path);
    if (StartsWithNoCase(text, kModelTag, 19))
        return ReadGravMagModelFile(path);
    return fail(VoxelReadResult::NotVoxel);
}

bool VoxelModel::ReadVoxelFile(const QString& path)
{
    return readVoxel(path, false);
}

bool VoxelModel::ReadLithologyVoxelFile(const QString& path)
{
    return readVoxel(path, true);
}

bool VoxelModel::readVoxel(const QString& path, bool lithology)
{
    m_readResult = VoxelReadResult::Ok;
    QFile file(path);
    // The values are read in large blocks into a buffer of their own, so a second buffer inside
    // QFile would only add a copy.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(VoxelReadResult::NotFound);
    const qint64 fileSize = file.size();
    char tagBlock[kTagBlock] = {};
    const QByteArray text = TagText(tagBlock, file.read(tagBlock, kTagBlock));
    qint64 headerAt = kTagBlock;
    bool olderForm = false;
    if (lithology) {
        if (!StartsWithNoCase(text, kLithologyTag, 15))
            return fail(VoxelReadResult::NotVoxel);
    } else if (!StartsWithNoCase(text, kRegularTag, 11)) {
        if (!StartsWithNoCase(text, "VOXEL", 5))
            return fail(VoxelReadResult::NotVoxel);
        olderForm = true;
        // In the older form the header follows the five letters directly, with no padding. The 20
        // bytes already read therefore contain part of the header, and the seek below goes back to
        // byte 5.
        headerAt = 5;
    }

    char header[kHeaderBytes];
    if (fileSize < headerAt + kHeaderBytes || !file.seek(headerAt) || !ReadExactly(file, header, kHeaderBytes))
        return fail(VoxelReadResult::Damaged);
    const std::int32_t mode = Int32At(header), cx = Int32At(header + 4), cy = Int32At(header + 8),
                       cz = Int32At(header + 12);
    qint64 cells = 0, layerCells = 0, valueBytes = 0;
    // The products are built one factor at a time, so each step is checked for overflow. Three
    // counts of 2,000,000 give 8e18 cells, which still fits in 64 bits, but the multiplication by
    // 8 bytes does not and the file is refused. A tagged file of 2 × 3 × 4 cells needs 192 bytes
    // after byte 84, at least 276 in all.
    if (cx <= 0 || cy <= 0 || cz <= 0 || !CheckedProduct({cx, cy}, layerCells) ||
        !CheckedProduct({layerCells, cz}, cells) || !CheckedProduct({cells, 8}, valueBytes) ||
        valueBytes > fileSize - (headerAt + kHeaderBytes))
        return fail(VoxelReadResult::Damaged);

    // Up to here a refused file has changed nothing in the model but m_readResult; from here on
    // its fields are overwritten.
    GridType = lithology ? kLithologyGrid : kRegularGrid;
    SurfaceMode = mode;
    nx = cx;
    ny = cy;
    nz = cz;
    x0 = DoubleAt(header + 16);
    y0 = DoubleAt(header + 24);
    z0 = DoubleAt(header + 32);
    dx = DoubleAt(header + 40);
    dy = DoubleAt(header + 48);
    dz = DoubleAt(header + 56);
    if (olderForm) {
        // The older form stored the centre of the first cell.
        x0 -= dx / 2;
        // All three axes move by half a cell, so that the origin is the corner of the first cell
        // as in the newer form. With z0 = 5 and dz = 2 the stored centre 5 becomes the corner 4.
        y0 -= dy / 2;
        z0 -= dz / 2;
    }

    // Created after the header checks, so a file refused for its tag or header shows no progress.
    ReadProgress progress;
    // The values are read in blocks through one small buffer and appended to
    // the reserved model buffer: every cell is written once, with no zero
    // fill before the read, and the range is taken while a block is in the cache.
    std::vector<double> values;
    try {
        values.reserve(static_cast<std::size_t>(cells));
    } catch (const std::bad_alloc&) {
        return fail(VoxelReadResult::Damaged);
    }
    // A block is one layer or 65536 cells (512 KB), whichever is smaller. A layer of 300 × 300 =
    // 90000 cells is read as 65536 and then 24464 cells.
    const qint64 blockCells = std::min<qint64>(layerCells, 1 << 16);
    std::vector<double> block(static_cast<std::size_t>(blockCells));
    // The limits start crossed, so the first value sets both. If every cell is kVoxelNull they
    // stay crossed and Min ends above Max. A NaN fails both comparisons and leaves the range as it
    // was.
    double lo = 3.4e38, hi = -3.4e38;
    for (int k = 0; k < nz; ++k) {
        for (qint64 left = layerCells; left > 0;) {
            const qint64 n = std::min(left, blockCells);
            if (!ReadExactly(file, block.data(), n * 8))
                return fail(VoxelReadResult::Damaged);
            FromLittleEndian(block.data(), static_cast<std::size_t>(n));
            for (qint64 c = 0; c < n; ++c) {
                const double v = block[static_cast<std::size_t>(c)];
                if (v != kVoxelNull) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            values.insert(values.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
            left -= n;
        }
        if (!progress.Step(k, nz)) {
            // After a cancel the model holds the layers read so far. Unless this was the last
            // layer, Values is then shorter than the cell count, and HasWellFormedCells keeps such
            // a model from being saved.
            Values.swap(values);
            return fail(VoxelReadResult::Cancelled);
        }
    }
    Values.swap(values);
    Min = lo;
    Max = hi;

    if (!lithology) {
        // Outside the relief mode a regular model still gets a relief of zeros, one per column. In
        // the relief mode ReadSurface replaces them, and a missing surface makes the file damaged.
        Relief.assign(static_cast<std::size_t>(layerCells), 0.0);
        if (mode == kReliefSurface) {
            if (!ReadSurface(file, layerCells, Relief))
                return fail(VoxelReadResult::Damaged);
        } else if (mode == kClipBetween || mode == kClipOutside) {
            // Each surface is preceded by one byte that tells whether it follows, the top first
            // and then the bottom. WriteVoxelFile writes them in the same order.
            for (std::vector<double>* surface : {&TopClip, &BottomClip}) {
                std::uint8_t present = 0;
                if (!ReadExactly(file, &present, 1))
                    return fail(VoxelReadResult::Damaged);
                if (present != 0 && !ReadSurface(file, layerCells, *surface))
                    return fail(VoxelReadResult::Damaged);
            }
        }
    } else {
        char countBytes[4];
        if (!ReadExactly(file, countBytes, 4))
            return fail(VoxelReadResult::Damaged);
        const std::int32_t codes = Int32At(countBytes);
        // The count is widened to 64 bits before the multiplication and compared with the bytes
        // left, so a wrong count fails before the list is allocated.
        if (codes < 0 || qint64(codes) * 4 > fileSize - file.pos())
            return fail(VoxelReadResult::Damaged);
        std::vector<std::uint32_t> list(static_cast<std::size_t>(codes));
        if (!ReadExactly(file, list.data(), qint64(codes) * 4))
            return fail(VoxelReadResult::Damaged);
        for (std::uint32_t& c : list)
            c = qFromLittleEndian<std::uint32_t>(&c);
        ClassColors.swap(list);
        if (mode != kNoSurface) {
            char sizes[8];
            if (!ReadExactly(file, sizes, 8))
                return fail(VoxelReadResult::Damaged);
            // The row length comes before the number of rows, as WriteLithologyVoxelFile stores nx
            // and then ny. A pair of zeros means that the model has no surface.
            const std::int32_t rowLength = Int32At(sizes), rows = Int32At(sizes + 4);
            qint64 stored = 0;
            if (rowLength < 0 || rows < 0 || !CheckedProduct({rowLength, rows}, stored))
                return fail(VoxelReadResult::Damaged);
            std::vector<double> surface;
            if (!ReadSurface(file, stored, surface))
                return fail(VoxelReadResult::Damaged);
            // The model's surfaces are ny × nx: a stored surface of another
            // size gives the columns it covers, the rest have none.
            if (stored == 0) {
                BottomClip.clear();
            } else if (rowLength == nx && rows == ny) {
                BottomClip.swap(surface);
            } else {
                // Source and target rows differ in length, so each side is indexed with its own
                // stride. With nx = 4, ny = 3 and a stored surface of row length 2 with 5 rows,
                // columns 0 and 1 of all three rows get values and the others stay kVoxelNull.
                BottomClip.assign(static_cast<std::size_t>(layerCells), kVoxelNull);
                for (int j = 0; j < std::min(ny, int(rows)); ++j)
                    for (int i = 0; i < std::min(nx, int(rowLength)); ++i)
                        BottomClip[static_cast<std::size_t>(j) * nx + i] =
                            surface[static_cast<std::size_t>(j) * rowLength + i];
            }
            // Nothing above the stored surface survives.
            bool changed = false;
            for (std::size_t c = 0; c < BottomClip.size(); ++c) {
                const double s = BottomClip[c];
                if (s == kVoxelNull || !std::isfinite(s))
                    continue;
                // The first cleared layer is one past the rounded-up surface. For s = 2.3 it is 3
                // + 1 = 4, so layers 0 to 3 stay; for s = -5 the result -4 is raised to 0 and the
                // whole column is cleared.
                const double first = std::max(0.0, std::ceil(s) + 1.0);
                // The comparison with nz is made in double before the cast, because a very large
                // surface value would not fit an int. Such a column starts at nz and loses
                // nothing.
                for (int k = first < nz ? static_cast<int>(first) : nz; k < nz; ++k) {
                    Values[static_cast<std::size_t>(k) * static_cast<std::size_t>(layerCells) + c] = kVoxelNull;
                    changed = true;
                }
            }
            // Min and Max were taken while reading, before any cell was cleared, and a cleared
            // cell may have held either of them.
            if (changed)
                ComputeRange();
        }
    }
    progress.Finish();
    UpdateExtent();
    return true;
}

namespace {

// A cursor over the text of a model file: numbers separated by any white space.
class TextCursor {
public:
    TextCursor(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    // The bytes not yet consumed, which MostNumbers turns into an upper limit for the counts read
    // from the text.
    qint64 Left() const { return m_end - m_p; }
    void SkipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n' || *m_p == '\v' ||
                               *m_p == '\f'))
            ++m_p;
    }
    bool AtEnd()
    {
        SkipSpace();
        return m_p >= m_end;
    }
    void SkipLine()
    {
        // The line end itself is consumed too, so the cursor stands on the first character of the
        // next line. Without a line end it stops at the end of the text.
        while (m_p < m_end && *m_p != '\n')
            ++m_p;
        if (m_p < m_end)
            ++m_p;
    }
    bool Int(std::int32_t& v)
    {
        SkipSpace();
        // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
        // Parsing stops at the first character that does not belong to the number, which leaves
        // the comma in "3,4" for Char. A number beyond 32 bits fails.
        if (m_p < m_end && *m_p == '+')
            ++m_p;
        const auto r = std::from_chars(m_p, m_end, v);
        if (r.ec != std::errc())
            return false;
        m_p = r.ptr;
        return true;
    }
    bool Double(double& v)
    {
        SkipSpace();
        if (m_p < m_end && *m_p == '+')
            ++m_p;
        // std::from_chars ignores the locale, so the decimal separator is a point on every system,
        // and it is bounded by m_end, which matters because the mapped text has no closing NUL.
        const auto r = std::from_chars(m_p, m_end, v);
        if (r.ec != std::errc())
            return false;
        m_p = r.ptr;
        return true;
    }
    // The literal character, after blanks.
    bool Char(char c)
    {
        // Line ends are not skipped here: the comma has to stand on the line of the number before
        // it, while the number after it may follow on a later line.
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t'))
            ++m_p;
        if (m_p >= m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    const char* Pos() const { return m_p; }

private:
    const char* m_p;
    const char* m_end;
};

// Every number takes at least one character and one separator, the last
// one no separator: the most numbers `bytes` can hold.
qint64 MostNumbers(qint64 bytes)
{
    // "1 2 3" has 5 bytes and (5 + 1) / 2 = 3 numbers. This is a limit checked before allocating,
    // not a promise that the numbers are there.
    return (bytes + 1) / 2;
}

bool ReadNodeList(TextCursor& in, std::vector<double>& nodes)
{
    std::int32_t count = 0;
    // One cell needs two bounding nodes, hence the minimum of 2. The upper limit is tested before
    // the resize, so a count the text cannot hold allocates nothing.
    if (!in.Int(count) || count < 2 || count > MostNumbers(in.Left()))
        return false;
    nodes.resize(static_cast<std::size_t>(count));
    for (double& v : nodes)
        if (!in.Double(v))
            return false;
    // Nodes must rise strictly. The test is written in the negated form so that a NaN, which fails
    // every comparison, is refused along with equal or falling nodes.
    for (std::size_t i = 1; i < nodes.size(); ++i)
        if (!(nodes[i] > nodes[i - 1]))
            return false;
    return true;
}

} // namespace

bool VoxelModel::ReadGravMagModelFile(const QString& path)
{
    m_readResult = VoxelReadResult::Ok;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(VoxelReadResult::NotFound);
    const qint64 size = file.size();
    QByteArray whole;
    const char* begin = nullptr;
    if (size > 0) {
        // The cursor reads straight from the mapping, or from `whole` when the file cannot be
        // mapped. Both the file and that array must therefore outlive it. An empty file leaves a
        // null range of length 0, which fails the tag test.
        if (uchar* mapped = file.map(0, size))
            begin = reinterpret_cast<const char*>(mapped);
        else {
            whole = file.readAll();
            if (whole.size() != size)
                return fail(VoxelReadResult::Damaged);
            begin = whole.constData();
        }
    }
    TextCursor in(begin, begin + size);
    {
        const char* lineStart = in.Pos();
        in.SkipLine();
        const QByteArray first = QByteArray(lineStart, in.Pos() - lineStart).left(49).trimmed();
        if (!StartsWithNoCase(first, kModelTag, 19))
            return fail(VoxelReadResult::NotVoxel);
    }
    ReadProgress progress;
    XNodes.clear();
    YNodes.clear();
    ZNodes.clear();
    std::int32_t cx = 0, cy = 0, cz = 0;
    // The operands are evaluated from left to right and stop at the first failure, so this one
    // condition also fixes the order in the file: the x, y and z nodes, then the three cell counts
    // separated by commas.
    if (!ReadNodeList(in, XNodes) || !ReadNodeList(in, YNodes) || !ReadNodeList(in, ZNodes) || !in.Int(cx) ||
        !in.Char(',') || !in.Int(cy) || !in.Char(',') || !in.Int(cz))
        return fail(VoxelReadResult::Damaged);
    // Nodes bound the cells, so there is one more node than cells along each axis: nodes 0, 1, 4
    // make two cells.
    if (cx <= 0 || cy <= 0 || cz <= 0 || XNodes.size() != std::size_t(cx) + 1 || YNodes.size() != std::size_t(cy) + 1 ||
        ZNodes.size() != std::size_t(cz) + 1)
        return fail(VoxelReadResult::Damaged);
    qint64 cells = 0, layerCells = 0;
    // The cell count is held against the text that is left before AllocateValues is called, so
    // memory is taken only for as many cells as the file could contain.
    if (!CheckedProduct({cx, cy}, layerCells) || !CheckedProduct({layerCells, cz}, cells) ||
        cells > MostNumbers(in.Left()))
        return fail(VoxelReadResult::Damaged);
    nx = cx;
    ny = cy;
    nz = cz;
    if (!AllocateValues(0.0))
        return fail(VoxelReadResult::Damaged);
    for (int k = 0; k < nz; ++k) {
        // The values follow in the model's own order, x fastest, then y, then z, so a layer is
        // filled through one pointer.
        double* layer = Values.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(layerCells);
        for (qint64 c = 0; c < layerCells; ++c)
            if (!in.Double(layer[c]))
                return fail(VoxelReadResult::Damaged);
        if (!progress.Step(k, nz))
            return fail(VoxelReadResult::Cancelled);
    }
    // A file that ends after its values carries no node relief.
    std::int32_t flag = 0;
    // When the text ends here the flag keeps its 0. Otherwise it must be an integer, and only the
    // value 1 announces a relief.
    if (!in.AtEnd() && !in.Int(flag))
        return fail(VoxelReadResult::Damaged);
    HasNodeRelief = flag == 1;
    NodeRelief.clear();
    if (HasNodeRelief) {
        std::int32_t a = 0, b = 0;
        if (!in.Int(a) || !in.Char(',') || !in.Int(b))
            return fail(VoxelReadResult::Damaged);
        // One elevation per column corner: the relief of every column needs them all.
        qint64 stored = 0;
        // cx + 1 cannot overflow, because it equals a node count that was itself read as a 32-bit
        // integer.
        if (a != cx + 1 || b != cy + 1 || !CheckedProduct({a, b}, stored) || stored > MostNumbers(in.Left()))
            return fail(VoxelReadResult::Damaged);
        NodeRelief.resize(static_cast<std::size_t>(stored));
        for (double& v : NodeRelief)
            if (!in.Double(v))
                return fail(VoxelReadResult::Damaged);
    }
    progress.Finish();
    ComputeRange();

    GridType = kRectilinearGrid;
    x0 = XNodes.front();
    y0 = YNodes.front();
    z0 = ZNodes.front();
    // The nodes may be unevenly spaced, so dx, dy and dz are mean cell sizes: nodes 0, 1, 4 give
    // dx = 4 / 2 = 2. The exact positions stay in the node lists.
    dx = (XNodes.back() - XNodes.front()) / nx;
    dy = (YNodes.back() - YNodes.front()) / ny;
    dz = (ZNodes.back() - ZNodes.front()) / nz;
    UpdateExtent();
    if (HasNodeRelief) {
        Relief.assign(static_cast<std::size_t>(layerCells), 0.0);
        const std::size_t stride = static_cast<std::size_t>(nx) + 1;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Corner rows are nx + 1 long and column rows nx. With nx = 3, the column i = 2, j
                // = 1 has c = 6, takes the mean of the corners 6, 7, 10 and 11, and goes to
                // Relief[5].
                const std::size_t c = static_cast<std::size_t>(j) * stride + i;
                const double mean = (NodeRelief[c] + NodeRelief[c + 1] + NodeRelief[c + stride] +
                                     NodeRelief[c + stride + 1]) /
                                    4.0;
                // The nodes hold elevations, while Relief holds the mean passed through ZToIndex.
                // The grid type, nodes and origin are all set before this call.
                Relief[static_cast<std::size_t>(j) * nx + i] = ZToIndex(mean);
            }
        SurfaceMode = kReliefSurface;
    } else {
        SurfaceMode = kNoSurface;
    }
    return true;
}

bool VoxelModel::SaveFile(const QString& path) const
{
    // The grid type that the reader set picks the format, so a loaded model goes back to the kind
    // of file it came from. Any other type is not saved.
    switch (GridType) {
    case kRegularGrid:
        return WriteVoxelFile(path);
    case kLithologyGrid:
        return WriteLithologyVoxelFile(path);
    case kRectilinearGrid:
        return WriteGravMagModelFile(path);
    default:
        return false;
    }
}

bool VoxelModel::WriteVoxelFile(const QString& path) const
{
    if (!HasWellFormedCells(*this))
        return false;
    const std::size_t layer = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // The surface mode in the header decides which section follows the values, so the branches
    // here must match those in readVoxel.
    return WriteFileAtomically(path, [this, layer](CArchive& ar) {
        PutTagAndHeader(ar, kRegularTag, *this);
        PutDoubles(ar, Values.data(), Values.size());
        if (SurfaceMode == kReliefSurface) {
            // A model without its relief reads back with zeros, as the reader makes it.
            if (Relief.size() == layer)
                PutDoubles(ar, Relief.data(), layer);
            else
                for (std::size_t c = 0; c < layer; ++c)
                    PutDouble(ar, 0.0);
        } else if (SurfaceMode == kClipBetween || SurfaceMode == kClipOutside) {
            for (const std::vector<double>* surface : {&TopClip, &BottomClip}) {
                // A surface whose size is not one value per column is stored as absent, since the
                // reader expects exactly nx × ny doubles after a flag that is not 0.
                const bool present = surface->size() == layer;
                PutByte(ar, present ? 1 : 0);
                if (present)
                    PutDoubles(ar, surface->data(), layer);
            }
        }
    });
}

bool VoxelModel::WriteLithologyVoxelFile(const QString& path) const
{
    if (!HasWellFormedCells(*this))
        return false;
    const std::size_t layer = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // The number of classes is stored as a signed 32-bit integer, and a larger one would read back
    // as negative.
    if (ClassColors.size() > 0x7FFFFFFF)
        return false;
    return WriteFileAtomically(path, [this, layer](CArchive& ar) {
        PutTagAndHeader(ar, kLithologyTag, *this);
        PutDoubles(ar, Values.data(), Values.size());
        PutInt(ar, static_cast<std::int32_t>(ClassColors.size()));
        for (const std::uint32_t c : ClassColors)
            PutInt(ar, static_cast<std::int32_t>(c));
        // The two sizes are written even without a surface, as 0 and 0, because the reader expects
        // these eight bytes in every mode but kNoSurface. Of the clip surfaces this format keeps
        // BottomClip alone.
        if (SurfaceMode != kNoSurface) {
            const bool present = BottomClip.size() == layer;
            PutInt(ar, present ? nx : 0);
            PutInt(ar, present ? ny : 0);
            if (present)
                PutDoubles(ar, BottomClip.data(), layer);
        }
    });
}

namespace {

// The text model's line end, as the platform's text mode writes "\n".
constexpr char kLineEnd[] = "\r\n";

void AppendInt(std::string& out, long long v)
{
    // The longest value, the lowest 64-bit integer, takes 20 characters. std::to_chars adds no
    // NUL, so the text ends at r.ptr.
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, r.ptr);
}

// "%0.15f": fixed notation with 15 decimals, correctly rounded (as printf).
void AppendFixed15(std::string& out, double v)
{
    // Values that are not finite are spelled out as words that std::from_chars can parse again in
    // TextCursor::Double.
    if (!std::isfinite(v)) {
        out += std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : (v < 0 ? "-inf" : "inf");
        return;
    }
    // The largest double has 309 digits before the point; with the sign, the point and 15 decimals
    // that makes 326 characters, so the conversion always fits.
    char b[340];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 15);
    out.append(b, r.ptr);
}

} // namespace

bool VoxelModel::WriteGravMagModelFile(const QString& path) const
{
    // A text model is read back only with nx + 1, ny + 1, nz + 1 nodes.
    if (!HasWellFormedCells(*this) || XNodes.size() != std::size_t(nx) + 1 || YNodes.size() != std::size_t(ny) + 1 ||
        ZNodes.size() != std::size_t(nz) + 1)
        return false;
    const std::size_t layer = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    return WriteFileAtomically(path, [this, layer](CArchive& ar) {
        std::string out;
        out.reserve(1 << 16);
        // Text is gathered in `out` and handed over in large pieces. Clearing keeps the capacity,
        // so the string is not allocated afresh for each piece.
        const auto flush = [&ar, &out]() {
            ar.Write(out.data(), static_cast<qint64>(out.size()));
            out.clear();
        };
        out += kModelTag;
        out += kLineEnd;
        for (const std::vector<double>* nodes : {&XNodes, &YNodes, &ZNodes}) {
            AppendInt(out, static_cast<long long>(nodes->size()));
            out += kLineEnd;
            for (const double v : *nodes) {
                AppendFixed15(out, v);
                out += kLineEnd;
            }
            if (out.size() > (1u << 20))
                flush();
        }
        AppendInt(out, nx);
        out += ',';
        AppendInt(out, ny);
        out += ',';
        AppendInt(out, nz);
        out += kLineEnd;
        // A line end before the 5th, 10th, 15th … value, two blanks before the others.
        std::size_t n = 0;
        // n runs on across the layers, so the line pattern does not restart with a layer: the
        // first line holds four values and the following ones five. The reader skips any white
        // space and does not depend on this.
        for (int k = 0; k < nz; ++k) {
            const double* values = Values.data() + static_cast<std::size_t>(k) * layer;
            for (std::size_t c = 0; c < layer; ++c, ++n) {
                out += (n % 5 == 4) ? kLineEnd : "  ";
                AppendFixed15(out, values[c]);
            }
            // The size is tested once per layer, so the buffer can exceed 1 MB by the text of one
            // layer.
            if (out.size() > (1u << 20))
                flush();
        }
        // This line end is needed as a separator: without it the flag would be read as one more
        // decimal of the last value.
        out += kLineEnd;
        AppendInt(out, HasNodeRelief ? 1 : 0);
        if (HasNodeRelief) {
            // These are nx + 1 and ny + 1, as checked on entry, which is the only pair the reader
            // accepts.
            const std::size_t a = XNodes.size(), b = YNodes.size();
            out += kLineEnd;
            AppendInt(out, static_cast<long long>(a));
            out += ',';
            AppendInt(out, static_cast<long long>(b));
            // A line end before the 1st, 6th, 11th … value, two blanks before the others.
            for (std::size_t c = 0; c < a * b; ++c) {
                out += (c % 5 == 0) ? kLineEnd : "  ";
                // A relief with too few nodes is filled up with zeros, so that the number of
                // values always matches the a × b announced before them.
                AppendFixed15(out, c < NodeRelief.size() ? NodeRelief[c] : 0.0);
                if (out.size() > (1u << 20))
                    flush();
            }
        }
        // Hands over what has gathered since the last full piece; for a small model that is the
        // whole file.
        flush();
    });
}

} // namespace zr::scene3d::voxel
