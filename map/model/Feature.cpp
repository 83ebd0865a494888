/*
 * Loads, stores, copies, moves, scales and searches the four kinds of map feature: points, curves,
 * polygons and annotations. Curves and polygons keep their geometry as lists of owned polylines
 * and pass nearly all work on them to the same free functions, so a change in one of those reaches
 * both kinds. The version given by the caller picks between two record layouts: the current one is
 * fetched in fixed runs and honours has-Z, while the older one is read field by field for the most
 * part. The four concrete classes load into a fresh local object and take it over as the last
 * step, so a record that throws halfway leaves the target as it was. Vertex doubles travel through
 * one buffer per thread, and scaling works from the box last stored in the feature, not from one
 * measured for the occasion.
 */
#include "map/model/Feature.h"
#include "map/model/SlotPool.h"

#include "platform/archive/CArchive.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace zr::model {

namespace {

// The smallest stored part: its vertex count alone.
constexpr qint64 kFeaturePartMinBytes = 4;
// On a stream whose length is unknown a vertex block is read in pieces of
// this many vertices, so a false count fails at the real end of the data
// having allocated no more than the data held.
constexpr int kFeatureStreamChunkVertices = 8192;
// The reused read buffer is given back when a huge part has grown it past this.
constexpr size_t kFeatureBufferKeepDoubles = size_t(1) << 20;

// The English word for an error message. A code outside the four kinds still gives a word, so a
// message can be built for any value.
QString FeatureKindName(int type)
{
    switch (type) {
    case kFeaturePoint: return QStringLiteral("point");
    case kFeatureCurve: return QStringLiteral("curve");
    case kFeaturePolygon: return QStringLiteral("polygon");
    case kFeatureAnnote: return QStringLiteral("annotation");
    default: return QStringLiteral("feature");
    }
}

QString FeatureKindNameZh(int type)
{
    switch (type) {
    case kFeaturePoint: return QStringLiteral("点");
    case kFeatureCurve: return QStringLiteral("曲线");
    case kFeaturePolygon: return QStringLiteral("多边形");
    case kFeatureAnnote: return QStringLiteral("注释");
    default: return QStringLiteral("要素");
    }
}

// Damaged data is reported as badSchema, while wrong use by calling code is thrown as
// genericException elsewhere here, so the two can be told apart. Being noreturn, it lets the
// checks that call it end without a return of their own.
[[noreturn]] void ThrowFeatureDamaged(const QString& english, const QString& chinese)
{
    throw CArchiveException(CArchiveException::badSchema, english + QStringLiteral(" / ") + chinese);
}

// The fixed-size fields of a record, fetched with one archive read and then
// taken in order: a map holds tens of thousands of features, and a device
// call per field costs more than the fields themselves.
class FeatureFieldBlock {
public:
    // The longest run in use is the curve's: 38 base bytes, 64 of style and 4 for the part count,
    // 106 in all. CopyShapeRecord sizes its own buffer by this constant too, so a longer run means
    // raising it here.
    static constexpr int kCapacity = 128;
    // Takes the whole run from the archive at once, so the archive stands behind the run even if
    // some fields are never asked for.
    FeatureFieldBlock(CArchive& ar, int size) : m_size(size)
    {
        // Tested before the read, since the read writes straight into the fixed array.
        if (size < 0 || size > kCapacity)
            throw CArchiveException(CArchiveException::genericException, QStringLiteral("feature field run too long"));
        ar.Read(m_bytes, size);
    }
    // Shaped like the archive's own operator, so that the ReadFeature helpers can take either one
    // as their source.
    template <class T>
    FeatureFieldBlock& operator>>(T& v)
    {
        static_assert(std::is_arithmetic_v<T>);
        // A run sized wrongly here is a fault of this file, never of the data.
        if (m_pos + int(sizeof(T)) > m_size)
            throw CArchiveException(CArchiveException::genericException, QStringLiteral("feature field run overrun"));
        // Fields lie packed with no padding, so a double may start at any offset; the conversion
        // reads from a byte address and needs no alignment.
        v = qFromLittleEndian<T>(m_bytes + m_pos);
        m_pos += int(sizeof(T));
        return *this;
    }

private:
    unsigned char m_bytes[kCapacity];
    int m_size = 0;
    int m_pos = 0;
};

// Field sizes of the current layout's fixed runs.
constexpr int kFeatureBaseBytes = 4 + 1 + 1 + 4 * 8;
// 64 bytes: two 4-byte integers and seven doubles. The sum has to follow the order and widths in
// D2CurveFeature::SerializeVersion; a field added there and not here ends in the overrun
// exception.
constexpr int kFeatureCurveStyleBytes = 4 + 8 + 4 + 8 + 8 + 8 + 8 + 8 + 8;
// 36 bytes, which with the base and the ring count makes a run of 78.
constexpr int kFeaturePolygonStyleBytes = 4 + 4 + 4 + 8 + 4 + 4 + 8;
constexpr int kFeaturePointSymbolBytes = 4 + 4 * 4 + 4 + 4 + 4;
// Covers colour, size, anchor and the two offsets, 32 bytes. The escapement is added by the
// reader, because one layout has another byte in between.
constexpr int kFeatureAnnoteStyleBytes = 4 + 8 + 4 + 8 + 8;

// Source is the archive or a FeatureFieldBlock. The local variable fixes the stored width at 4
// bytes, whatever the type of the member that receives the result.
template <class Source>
std::int32_t ReadFeatureInt(Source& in)
{
    std::int32_t v = 0;
    in >> v;
    return v;
}

template <class Source>
double ReadFeatureDouble(Source& in)
{
    double v = 0;
    in >> v;
    return v;
}

template <class Source>
float ReadFeatureFloat(Source& in)
{
    float v = 0;
    in >> v;
    return v;
}

// Goes through a byte so that a stored value such as 2 becomes true and is never placed in a bool
// as it stands.
template <class Source>
bool ReadFeatureBool(Source& in)
{
    std::uint8_t v = 0;
    in >> v;
    return v != 0;
}

// n may be at most 8, the size of the scratch array; a longer gap is skipped in several calls.
void SkipFeatureBytes(CArchive& ar, int n)
{
    char scratch[8];
    ar.Read(scratch, n);
}

// Both x limits come before both y limits, not corner by corner. WriteFeatureBox uses the same
// order, and the two must change together.
template <class Source>
void ReadFeatureBox(Source& in, D2DBox& box)
{
    box.xmin = ReadFeatureDouble(in);
    box.xmax = ReadFeatureDouble(in);
    box.ymin = ReadFeatureDouble(in);
    box.ymax = ReadFeatureDouble(in);
}

void WriteFeatureBox(CArchive& ar, const D2DBox& box)
{
    ar << box.xmin << box.xmax << box.ymin << box.ymax;
}

// The type code every record starts with must name the class reading it:
// code elsewhere casts features by their type, so a record that says
// otherwise is damaged, not merely odd.
void CheckFeatureType(std::int32_t stored, int expected)
{
    if (stored != expected)
        ThrowFeatureDamaged(QStringLiteral("a %1 record holds the type code %2").arg(FeatureKindName(expected)).arg(stored),
                            QStringLiteral("%1记录的类型码为 %2").arg(FeatureKindNameZh(expected)).arg(stored));
}

// Keeps the first 31 characters, the size of the face field of the font
// record; a surrogate pair is never split, so the cut may give 30.
QString ClampFeatureFaceName(const QString& face)
{
    if (face.size() <= ZrLogFont::kMaxFaceNameLength)
        return face;
    qsizetype keep = ZrLogFont::kMaxFaceNameLength;
    // With 31 characters kept, the one at index 30 would be the last. If it is a high surrogate,
    // its partner at index 31 is already cut off, so it goes as well.
    if (face.at(keep - 1).isHighSurrogate())
        --keep;
    return face.left(keep);
}

// One buffer per thread for the vertex doubles of a part: loading a map reads
// many thousands of parts and should not allocate a block for each.
std::vector<double>& FeatureVertexBuffer()
{
    // The contents are whatever the last user left, so each user resizes and fills it first. While
    // holding this reference a function must not call another one that uses the buffer on the same
    // thread.
    thread_local std::vector<double> buffer;
    return buffer;
}

// Swapping with an empty vector really frees the block, where clear or resize would keep the
// capacity. The limit of 1,048,576 doubles is 8 MiB, or 262,144 vertices of four doubles.
void ReleaseLargeFeatureBuffer(std::vector<double>& buffer)
{
    if (buffer.capacity() > kFeatureBufferKeepDoubles)
        std::vector<double>().swap(buffer);
}

// On a little-endian machine the body drops out at compile time. Elsewhere the bytes are swapped
// as an integer, so that no swapped pattern has to be handled as a floating-point value.
void FeatureDoublesFromLittleEndian(double* values, size_t n)
{
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t i = 0; i < n; ++i) {
            std::uint64_t bits;
            std::memcpy(&bits, values + i, sizeof bits);
            bits = qFromLittleEndian(bits);
            std::memcpy(values + i, &bits, sizeof bits);
        }
    }
}

// Works in place: on a big-endian machine the buffer is afterwards fit only for writing out, no
// longer for reading as numbers.
void FeatureDoublesToLittleEndian(double* values, size_t n)
{
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t i = 0; i < n; ++i) {
            std::uint64_t bits;
            std::memcpy(&bits, values + i, sizeof bits);
            bits = qToLittleEndian(bits);
            std::memcpy(values + i, &bits, sizeof bits);
        }
    }
}

// Gives 2, 3 or 4 doubles, that is 16, 24 or 32 bytes per vertex. Without has-Z the readM flag
// makes no difference.
int FeatureDoublesPerVertex(bool hasZ, bool readM)
{
    return hasZ ? (readM ? 4 : 3) : 2;
}

// The checks made before a part's vertices or a feature's parts are
// allocated, shared by the reader and by CopyShapeRecord so that both refuse
// a damaged record with the same words. Both return the bytes left (-1 when
// the archive cannot tell).
qint64 CheckFeatureVertexCount(CArchive& ar, std::int32_t count, int featureType, qint64 bytesPerVertex)
{
    const qint64 left = ar.BytesLeft();
    // With 100 bytes left and 16 per vertex, 100 / 16 gives 6, so a count of 7 is refused. An
    // archive that cannot tell its length skips the test, and the reader then relies on reading in
    // pieces.
    if (left >= 0 && qint64(count) > left / bytesPerVertex)
        ThrowFeatureDamaged(
            QStringLiteral("a %1 part claims %2 vertices with %3 bytes left").arg(FeatureKindName(featureType)).arg(count).arg(left),
            QStringLiteral("%1的一段声称有 %2 个顶点，但只剩 %3 字节").arg(FeatureKindNameZh(featureType)).arg(count).arg(left));
    return left;
}

qint64 CheckFeaturePartCount(CArchive& ar, std::int32_t count, int featureType)
{
    const qint64 left = ar.BytesLeft();
    // Even an empty part takes its 4-byte count, so 40 bytes left can hold at most 10 parts.
    if (left >= 0 && qint64(count) > left / kFeaturePartMinBytes)
        ThrowFeatureDamaged(
            QStringLiteral("a %1 claims %2 parts with %3 bytes left").arg(FeatureKindName(featureType)).arg(count).arg(left),
            QStringLiteral("%1声称有 %2 段，但只剩 %3 字节").arg(FeatureKindNameZh(featureType)).arg(count).arg(left));
    return left;
}

// One part: its vertex count, then x, y (and z, m when has-Z; m only from
// the version that stores it) per vertex, read in one block.
std::unique_ptr<D2Polyline> ReadFeaturePolyline(CArchive& ar, int featureType, bool hasZ, bool readM)
{
    auto line = std::make_unique<D2Polyline>();
    // Set ahead of the early return, so that an empty part carries the feature's flag too.
    line->SetHasZ(hasZ);
    const std::int32_t count = ReadFeatureInt(ar);
    // A negative count is treated like zero: no vertex bytes are consumed, and the next part is
    // read from this position.
    if (count <= 0)
        return line; // stays in the feature as an empty part

    const int perVertex = FeatureDoublesPerVertex(hasZ, readM);
    const qint64 bytesPerVertex = qint64(perVertex) * qint64(sizeof(double));
    const qint64 left = CheckFeatureVertexCount(ar, count, featureType, bytesPerVertex);

    // With a known length the count has passed the check above and the part is read in one go.
    // Otherwise 20,000 vertices arrive as 8192, 8192 and 3616.
    const int chunk = left >= 0 ? count : std::min(count, kFeatureStreamChunkVertices);
    std::vector<double>& buffer = FeatureVertexBuffer();
    // Sized once for the largest piece; a shorter last piece fills only the front, which is why
    // the calls below pass `take` and not the buffer's size.
    buffer.resize(size_t(chunk) * size_t(perVertex));
    for (int done = 0; done < count;) {
        const int take = std::min(chunk, count - done);
        const size_t doubles = size_t(take) * size_t(perVertex);
        ar.Read(buffer.data(), qint64(take) * bytesPerVertex);
        FeatureDoublesFromLittleEndian(buffer.data(), doubles);
        // One vertex block per chunk, not one allocation per vertex.
        if (!hasZ)
            line->AppendVertices(buffer.data(), take);
        else
            line->AppendVerticesZM(buffer.data(), take, perVertex);
        done += take;
    }
    ReleaseLargeFeatureBuffer(buffer);
    return line;
}

// The parts after their count, which the caller has read.
void ReadFeatureParts(CArchive& ar, std::int32_t count, int featureType, bool hasZ, bool readM,
                      std::vector<std::unique_ptr<D2Polyline>>& parts)
{
    // The parts keep their stored order, and empty ones are kept as well, so part indices are the
    // same after a save and a load.
    if (count <= 0)
        return;
    const qint64 left = CheckFeaturePartCount(ar, count, featureType);
    // On a stream of unknown length the count is not yet proven, so at most 8192 entries are
    // reserved; beyond that the vector grows as parts really arrive.
    parts.reserve(size_t(left >= 0 ? count : std::min(count, kFeatureStreamChunkVertices)));
    for (std::int32_t i = 0; i < count; ++i)
        parts.push_back(ReadFeaturePolyline(ar, featureType, hasZ, readM));
}

// Writes a part in the layout of the feature's has-Z flag (which the reader
// follows), whatever kind of vertex it holds: a plain vertex in a has-Z part
// is stored with z and m 0.
void WriteFeaturePolyline(CArchive& ar, const D2Polyline& line, bool hasZ)
{
    const int count = line.GetCount();
    // Written even when it is zero, because the reader expects one count for each part announced.
    ar << std::int32_t(count);
    if (count <= 0)
        return;
    // Four doubles with has-Z, never three: writing does not know the layout without m. Such a
    // record must therefore be read back with a version of at least kFeatureVersionWithM.
    const int perVertex = hasZ ? 4 : 2;
    std::vector<double>& buffer = FeatureVertexBuffer();
    buffer.resize(size_t(count) * size_t(perVertex));
    double* out = buffer.data();
    for (int i = 0; i < count; ++i) {
        const D2DPoint* p = line.GetPoint(i);
        *out++ = p->x;
        *out++ = p->y;
        if (hasZ) {
            const D2DPointZM* zm = line.GetPointZM(i);
            *out++ = zm ? zm->z : 0.0;
            *out++ = zm ? zm->m : 0.0;
        }
    }
    FeatureDoublesToLittleEndian(buffer.data(), buffer.size());
    ar.Write(buffer.data(), qint64(buffer.size() * sizeof(double)));
    ReleaseLargeFeatureBuffer(buffer);
}

void WriteFeatureParts(CArchive& ar, const std::vector<std::unique_ptr<D2Polyline>>& parts, bool hasZ)
{
    // Entries must not be null, as they are dereferenced unchecked here and in most helpers below.
    // AddPart and the reader put none in.
    ar << std::int32_t(parts.size());
    for (const auto& part : parts)
        WriteFeaturePolyline(ar, *part, hasZ);
}

// A deep copy: each polyline is duplicated, so the two features share no vertex and can be edited
// apart.
std::vector<std::unique_ptr<D2Polyline>> CopyFeatureParts(const std::vector<std::unique_ptr<D2Polyline>>& source)
{
    std::vector<std::unique_ptr<D2Polyline>> copy;
    copy.reserve(source.size());
    for (const auto& part : source)
        copy.push_back(std::make_unique<D2Polyline>(*part));
    return copy;
}

// The handle table of the scaling: which edge of the reference box stays
// where it is for x and for y. Top and bottom are as the user sees them, so
// in page units (y down) the visual bottom is ymax.
struct FeatureScaleRule {
    // Tells a handle outside 0 to 7 from one that leaves an axis alone; x and y are 0 in both
    // cases at some point of the rule's making.
    bool valid = false;
    int x = 0; // 0 unchanged, +1 about xmin, -1 about xmax
    int y = 0; // 0 unchanged, +1 about ymin, -1 about ymax
};

// Handles run clockwise from 0 at the top middle, 1 at the top right, to 7 at the top left, and
// the edge opposite the handle is held. Handle 1 holds the left and the visual bottom: in page
// units that gives x = +1 and y = -1 (about ymax), otherwise y = +1 (about ymin). Handles 0 and 4
// leave x alone, 2 and 6 leave y alone.
FeatureScaleRule FeatureScaleRuleFor(int handle, bool pageUnits)
{
    FeatureScaleRule rule;
    if (handle < 0 || handle > 7)
        return rule;
    rule.valid = true;
    if (handle >= 1 && handle <= 3)
        rule.x = +1;
    else if (handle >= 5 && handle <= 7)
        rule.x = -1;
    const int aboutBottom = pageUnits ? -1 : +1;
    if (handle == 0 || handle == 1 || handle == 7)
        rule.y = aboutBottom;
    else if (handle >= 3 && handle <= 5)
        rule.y = -aboutBottom;
    return rule;
}

// With min 10, max 30 and factor 1.5, the value 20 becomes 25 about min and 15 about max. The held
// edge maps to itself, and a negative factor mirrors the value about it.
double ScaleFeatureCoordinate(double v, int about, double min, double max, double factor)
{
    if (about > 0)
        return (v - min) * factor + min;
    if (about < 0)
        return max - (max - v) * factor;
    return v;
}

// The box must be the one from before the scaling and the same for all vertices; measuring again
// between vertices would shift the held edge.
void ScaleFeatureVertex(D2DPoint& p, const FeatureScaleRule& rule, const D2DBox& box, double factor)
{
    p.x = ScaleFeatureCoordinate(p.x, rule.x, box.xmin, box.xmax, factor);
    p.y = ScaleFeatureCoordinate(p.y, rule.y, box.ymin, box.ymax, factor);
}

// Points and annotations have a single size and cannot be stretched along one axis, so they answer
// to the corner handles alone.
bool IsFeatureCornerHandle(int handle)
{
    return handle == 1 || handle == 3 || handle == 5 || handle == 7;
}

// Only vertices move. The box stored in the feature keeps its old place until GetBoundRect
// measures the parts again.
void OffsetFeatureParts(const std::vector<std::unique_ptr<D2Polyline>>& parts, double dx, double dy)
{
    for (const auto& part : parts)
        part->ForEachVertex([dx, dy](D2DPoint& p) {
            p.x += dx;
            p.y += dy;
        });
}

void ScaleFeatureParts(const std::vector<std::unique_ptr<D2Polyline>>& parts, const D2DBox& box, bool pageUnits,
                       const double* factor, int handle)
{
    const FeatureScaleRule rule = FeatureScaleRuleFor(handle, pageUnits);
    // An empty box has no edges to hold; its sentinels would throw every
    // vertex out to ten billion.
    if (!factor || !rule.valid || box.IsEmpty())
        return;
    for (const auto& part : parts) {
        const int count = part->GetCount();
        for (int i = 0; i < count; ++i)
            ScaleFeatureVertex(*part->GetPoint(i), rule, box, *factor);
        // The vertices were changed through bare pointers, which the part cannot notice by itself,
        // so it has to be told.
        part->MarkDirty();
    }
}

D2DBox FeaturePartsBox(const std::vector<std::unique_ptr<D2Polyline>>& parts)
{
    D2DBox box;
    for (const auto& part : parts)
        box.Union(part->GetBoundRect());
    return box;
}

// Null for an index out of range, including the -1 that a failed segment search leaves behind, so
// such results can be passed on without a test.
D2Polyline* FeaturePartAt(const std::vector<std::unique_ptr<D2Polyline>>& parts, int index)
{
    if (index < 0 || index >= static_cast<int>(parts.size()))
        return nullptr;
    return parts[static_cast<size_t>(index)].get();
}

// Summed in 64 bits and capped at the largest int, so a huge total cannot wrap round to a negative
// count.
int FeatureVertexTotal(const std::vector<std::unique_ptr<D2Polyline>>& parts)
{
    long long total = 0;
    for (const auto& part : parts)
        total += part->GetCount();
    return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

// A template, so that a plain vertex and one with z and m each reach InsertPoint with their own
// pointer type. Ownership is taken in every case: if the part does not exist, the vertex is
// deleted on return.
template <class Vertex>
void InsertFeatureVertex(const std::vector<std::unique_ptr<D2Polyline>>& parts, std::unique_ptr<Vertex> vertex,
                         int part, int index)
{
    D2Polyline* line = FeaturePartAt(parts, part);
    if (!line || !vertex)
        return;
    line->InsertPoint(std::move(vertex), index);
}

// The window is a square but the ranking goes by true distance: with tolerance 10 a vertex 9 off
// in both x and y is accepted at about 12.7. On equal distances the first one found stays. Without
// a hit the result is null and `part` and `vertex` keep the caller's values, unlike in
// NearestFeatureSegment.
D2DPoint* NearestFeatureVertex(const std::vector<std::unique_ptr<D2Polyline>>& parts, double x, double y,
                               double tolerance, int& part, int& vertex)
{
    double best = 999999999.9;
    D2DPoint* found = nullptr;
    for (size_t pi = 0; pi < parts.size(); ++pi) {
        const D2Polyline& line = *parts[pi];
        const int count = line.GetCount();
        for (int vi = 0; vi < count; ++vi) {
            D2DPoint* p = line.GetPoint(vi);
            // A strict square window: a vertex exactly at the tolerance is out.
            if (!(x - tolerance < p->x && p->x < x + tolerance && y - tolerance < p->y && p->y < y + tolerance))
                continue;
            const double d = std::hypot(p->x - x, p->y - y);
            if (d < best) {
                best = d;
                found = p;
                part = static_cast<int>(pi);
                vertex = vi;
            }
        }
    }
    return found;
}

// All three outputs are reset first, so after a failed search they hold the no-distance value and
// -1. On equal distances the earlier part wins.
bool NearestFeatureSegment(const std::vector<std::unique_ptr<D2Polyline>>& parts, const D2DPoint& p, double& distance,
                           int& part, int& segment)
{
    distance = kNoSegmentDistance;
    part = -1;
    segment = -1;
    for (size_t pi = 0; pi < parts.size(); ++pi) {
        // Started afresh for each part, so that one part's distance cannot be credited to the
        // next.
        double d = kNoSegmentDistance;
        // Rings are treated as open lines too: the closing edge is never reported.
        const int s = NearestSegmentOfPolyline(p, *parts[pi], d);
        if (d < distance) {
            distance = d;
            part = static_cast<int>(pi);
            segment = s;
        }
    }
    return part != -1 && segment != -1;
}

// The base part of the current layout: type, both flags and the box.
template <class Source>
void ReadFeatureBaseFields(Source& in, FEATURE& feature)
{
    // The type is checked before anything is stored, and feature.type must already hold the
    // class's own code, which the constructors see to.
    CheckFeatureType(ReadFeatureInt(in), feature.type);
    feature.pageUnits = ReadFeatureBool(in);
    feature.hasZ = ReadFeatureBool(in);
    D2DBox box;
    ReadFeatureBox(in, box);
    feature.SetBoundRect(box);
}

} // namespace

// --- Records copied whole -------------------------------------------------------

void CopyShapeRecord(CArchive& ar, int featureType, int version, QByteArray& out)
{
    // Passes a record through as raw bytes and decodes just the type, the has-Z flag and the
    // counts, which is enough to find its end. Bytes are appended to `out`; after an exception
    // those already appended remain, so a caller that goes on must cut them off itself.
    if (version < kFeatureVersionCurrent || (featureType != kFeatureCurve && featureType != kFeaturePolygon))
        throw CArchiveException(CArchiveException::genericException,
                                QStringLiteral("only curves and polygons of the current layout are copied whole"));
    // The closing 4 bytes are the part count: 106 bytes for a curve, 78 for a polygon.
    const int fixedBytes = kFeatureBaseBytes + (featureType == kFeatureCurve ? kFeatureCurveStyleBytes
                                                                              : kFeaturePolygonStyleBytes) + 4;
    unsigned char fixed[FeatureFieldBlock::kCapacity];
    ar.Read(fixed, fixedBytes);
    CheckFeatureType(qFromLittleEndian<std::int32_t>(fixed), featureType);
    // Base part: type (4), page units (1), has-Z (1), box; the part count closes the run.
    const bool hasZ = fixed[5] != 0;
    const std::int32_t partCount = qFromLittleEndian<std::int32_t>(fixed + fixedBytes - 4);
    out.append(reinterpret_cast<const char*>(fixed), fixedBytes);
    // The count is already in the copy, and the reader likewise takes zero or less as having no
    // parts.
    if (partCount <= 0)
        return;
    CheckFeaturePartCount(ar, partCount, featureType);
    // Vertices keep the width of the version they came from, 24 bytes for has-Z without m, so the
    // copy has to be read back under that same version.
    const qint64 bytesPerVertex = qint64(FeatureDoublesPerVertex(hasZ, version >= kFeatureVersionWithM)) * qint64(sizeof(double));
    for (std::int32_t part = 0; part < partCount; ++part) {
        unsigned char countBytes[4];
        ar.Read(countBytes, 4);
        out.append(reinterpret_cast<const char*>(countBytes), 4);
        const std::int32_t count = qFromLittleEndian<std::int32_t>(countBytes);
        if (count <= 0)
            continue;
        CheckFeatureVertexCount(ar, count, featureType, bytesPerVertex);
        // The check above bounds the product by the bytes left in the archive.
        const qint64 bytes = qint64(count) * bytesPerVertex;
        // Kept as an offset and not as a pointer, since the resize may move the array's storage.
        const qsizetype at = out.size();
        out.resize(at + qsizetype(bytes));
        ar.Read(out.data() + at, bytes);
    }
}

// --- FEATURE -----------------------------------------------------------------

void FEATURE::SerializeVersion(CArchive& ar, int version)
{
    // Storing ignores the version and writes the current layout. The box goes out as last stored;
    // nothing is measured here, so a caller who wants it up to date calls GetBoundRect first.
    if (ar.IsStoring()) {
        ar << std::int32_t(type) << pageUnits << hasZ;
        WriteFeatureBox(ar, m_box);
        return;
    }
    if (version < kFeatureVersionCurrent)
        return; // the legacy records have no base part; each class reads its own
    // Reads straight into this object. The concrete classes do not come through here when loading:
    // they take the same fields from their own block into a temporary.
    ReadFeatureBaseFields(ar, *this);
}

// --- D2PointFeature ----------------------------------------------------------

D2PointFeature::D2PointFeature()
{
    // The reader compares each record's stored code with this one, so it must be set before any
    // loading.
    type = kFeaturePoint;
}

D2PointFeature::D2PointFeature(const D2PointFeature& other) : FEATURE()
{
    *this = other;
}

// A new field has to be listed here: the copy constructor, Clone and the end of loading all go
// through this assignment, and a field left out would be lost in each of them without a sign.
D2PointFeature& D2PointFeature::operator=(const D2PointFeature& other)
{
    if (this == &other)
        return *this;
    Copy(other);
    x = other.x;
    y = other.y;
    z = other.z;
    m = other.m;
    symbolCode = other.symbolCode;
    size = other.size;
    halfSize = other.halfSize;
    symbolScale = other.symbolScale;
    angle = other.angle;
    fillColor = other.fillColor;
    lineColor = other.lineColor;
    lineWidthRatio = other.lineWidthRatio;
    return *this;
}

std::unique_ptr<FEATURE> D2PointFeature::Clone() const
{
    return std::make_unique<D2PointFeature>(*this);
}

void D2PointFeature::SerializeVersion(CArchive& ar, int version)
{
    if (ar.IsStoring()) {
        FEATURE::SerializeVersion(ar, version);
        // z and m go ahead of x and y, and only with has-Z; a point without the flag loses any
        // values it holds in them.
        if (hasZ)
            ar << z << m;
        ar << x << y << std::int32_t(symbolCode) << size << halfSize << symbolScale << angle << fillColor << lineColor
           << lineWidthRatio;
        return;
    }
    // Read into a fresh point so that a damaged record leaves this one as it was.
    D2PointFeature in;
    if (version >= kFeatureVersionCurrent) {
        // The base is a block of its own because the size of the next one depends on the has-Z
        // flag inside it.
        FeatureFieldBlock base(ar, kFeatureBaseBytes);
        ReadFeatureBaseFields(base, in);
        const bool readM = version >= kFeatureVersionWithM;
        // 64 bytes with z and m, 56 with z alone, 48 for a plain point. Where m is not stored, it
        // keeps the value of a new point.
        FeatureFieldBlock f(ar, (in.hasZ ? (readM ? 16 : 8) : 0) + 16 + kFeaturePointSymbolBytes);
        if (in.hasZ) {
            in.z = ReadFeatureDouble(f);
            if (readM)
                in.m = ReadFeatureDouble(f);
        }
        in.x = ReadFeatureDouble(f);
        in.y = ReadFeatureDouble(f);
        in.symbolCode = ReadFeatureInt(f);
        in.size = ReadFeatureFloat(f);
        in.halfSize = ReadFeatureFloat(f);
        in.symbolScale = ReadFeatureFloat(f);
        in.angle = ReadFeatureFloat(f);
        in.fillColor = ReadFeatureInt(f);
        in.lineColor = ReadFeatureInt(f);
        in.lineWidthRatio = ReadFeatureFloat(f);
    } else {
        CheckFeatureType(ReadFeatureInt(ar), in.type);
        in.x = ReadFeatureDouble(ar);
        in.y = ReadFeatureDouble(ar);
        // Read past only to keep the following fields in step; no member takes these bytes.
        SkipFeatureBytes(ar, 4);
        in.pageUnits = ReadFeatureBool(ar);
        ReadFeatureBox(ar, in.m_box);
        in.symbolCode = ReadFeatureInt(ar);
        in.size = ReadFeatureFloat(ar);
        in.halfSize = ReadFeatureFloat(ar);
        in.symbolScale = ReadFeatureFloat(ar);
        in.angle = ReadFeatureFloat(ar);
        SkipFeatureBytes(ar, 1);
        in.lineColor = ReadFeatureInt(ar); // the line colour comes first in this layout
        in.fillColor = ReadFeatureInt(ar);
        in.lineWidthRatio = ReadFeatureFloat(ar);
    }
    *this = in;
}

// The box needs no moving here, because GetBoundRect derives it from the position each time.
void D2PointFeature::Offset(double dx, double dy)
{
    x += dx;
    y += dy;
}

// The point stays where it is and just its symbol grows. The sign of the factor is dropped, so -2
// doubles the size as 2 does.
void D2PointFeature::Scale(const double* factor, int handle)
{
    if (!factor || !IsFeatureCornerHandle(handle))
        return;
    const float f = static_cast<float>(std::fabs(*factor));
    size *= f;
    halfSize *= f;
    symbolScale *= f;
}

// The box is a square around the point made from halfSize, not from size, so code that changes one
// of them must change the other as Scale does. The pointer leads into this feature and is good
// only while it lives.
D2DBox* D2PointFeature::GetBoundRect()
{
    const double h = halfSize;
    StoreBoxIfChanged(m_box, D2DBox(x - h, x + h, y - h, y + h));
    return &m_box;
}

// --- D2CurveFeature ----------------------------------------------------------

D2CurveFeature::D2CurveFeature()
{
    type = kFeatureCurve;
}

D2CurveFeature::D2CurveFeature(const D2CurveFeature& other) : FEATURE()
{
    type = kFeatureCurve;
    *this = other;
}

D2CurveFeature& D2CurveFeature::operator=(const D2CurveFeature& other)
{
    if (this == &other)
        return *this;
    // The new parts are made before anything is replaced.
    auto copy = CopyFeatureParts(other.parts);
    CopyAttributes(other);
    // The old parts now belong to `copy` and are deleted on return, so pointers got earlier from
    // GetPart or GetVertex must not be used after an assignment.
    parts.swap(copy);
    return *this;
}

std::unique_ptr<FEATURE> D2CurveFeature::Clone() const
{
    return std::make_unique<D2CurveFeature>(*this);
}

// Everything but the parts. Assignment and loading both rely on it, so a new style field belongs
// here as well as in SerializeVersion.
void D2CurveFeature::CopyAttributes(const D2CurveFeature& other)
{
    if (this == &other)
        return;
    Copy(other);
    lineType = other.lineType;
    lineWidth = other.lineWidth;
    color = other.color;
    decorationScale = other.decorationScale;
    dashUnit = other.dashUnit;
    symbolSpacing = other.symbolSpacing;
    symbolLength = other.symbolLength;
    symbolInternalSpacing = other.symbolInternalSpacing;
    value = other.value;
    tension = other.tension;
}

// The part takes on the feature's has-Z flag as it is now; set the flag before adding parts, as a
// later change does not reach them. The stored box is not extended here, so call GetBoundRect
// before a Scale that follows.
void D2CurveFeature::AddPart(std::unique_ptr<D2Polyline> part)
{
    if (!part)
        return;
    part->SetHasZ(hasZ);
    parts.push_back(std::move(part));
}

D2Polyline* D2CurveFeature::GetPart(int index) const
{
    return FeaturePartAt(parts, index);
}

void D2CurveFeature::SerializeVersion(CArchive& ar, int version)
{
    if (ar.IsStoring()) {
        FEATURE::SerializeVersion(ar, version);
        ar << std::int32_t(lineType) << lineWidth << color << decorationScale << dashUnit << symbolSpacing
           << symbolLength << symbolInternalSpacing << value;
        WriteFeatureParts(ar, parts, hasZ);
        return;
    }
    D2CurveFeature in;
    if (version >= kFeatureVersionCurrent) {
        // The part count is fetched with the style, as the last 4 of the 106 bytes, which saves an
        // archive read for each curve.
        FeatureFieldBlock f(ar, kFeatureBaseBytes + kFeatureCurveStyleBytes + 4);
        ReadFeatureBaseFields(f, in);
        in.lineType = ReadFeatureInt(f);
        in.lineWidth = ReadFeatureDouble(f);
        in.color = ReadFeatureInt(f);
        in.decorationScale = ReadFeatureDouble(f);
        in.dashUnit = ReadFeatureDouble(f);
        in.symbolSpacing = ReadFeatureDouble(f);
        in.symbolLength = ReadFeatureDouble(f);
        in.symbolInternalSpacing = ReadFeatureDouble(f);
        in.value = ReadFeatureDouble(f);
        const std::int32_t partCount = ReadFeatureInt(f);
        ReadFeatureParts(ar, partCount, in.type, in.hasZ, version >= kFeatureVersionWithM, in.parts);
    } else {
        // In this layout the value is a float and there are no symbol spacings or lengths; those
        // keep the values of a new curve.
        CheckFeatureType(ReadFeatureInt(ar), in.type);
        // Two calls for 16 bytes, because SkipFeatureBytes takes at most 8 at a time.
        SkipFeatureBytes(ar, 8);
        SkipFeatureBytes(ar, 8);
        in.value = ReadFeatureFloat(ar);
        in.pageUnits = ReadFeatureBool(ar);
        ReadFeatureBox(ar, in.m_box);
        in.lineWidth = ReadFeatureDouble(ar);
        in.decorationScale = ReadFeatureDouble(ar);
        in.color = ReadFeatureInt(ar);
        in.lineType = ReadFeatureInt(ar);
        in.dashUnit = ReadFeatureDouble(ar);
        // The count is the only argument that reads from the archive, so the order in which
        // arguments are evaluated does not matter. These records hold x and y alone, hence both
        // flags are false.
        ReadFeatureParts(ar, ReadFeatureInt(ar), in.type, false, false, in.parts);
    }
    // The tension is a drawing choice that the record does not keep.
    in.tension = 0.0f;
    // Attributes are copied and the parts swapped, which spares the deep copy that a plain
    // assignment would make of every vertex.
    CopyAttributes(in);
    parts.swap(in.parts);
}

void D2CurveFeature::Offset(double dx, double dy)
{
    OffsetFeatureParts(parts, dx, dy);
}

// The held edge comes from the box as last stored. After moving the curve or editing its vertices,
// call GetBoundRect first, or the scaling works about the old edge.
void D2CurveFeature::Scale(const double* factor, int handle)
{
    ScaleFeatureParts(parts, m_box, pageUnits, factor, handle);
}

// Measured from the parts at each call, so this is also the way to bring the stored box up to
// date.
D2DBox* D2CurveFeature::GetBoundRect()
{
    StoreBoxIfChanged(m_box, FeaturePartsBox(parts));
    return &m_box;
}

D2DPoint* D2CurveFeature::GetVertex(const int& part, const int& vertex) const
{
    const D2Polyline* line = FeaturePartAt(parts, part);
    return line ? line->GetPoint(vertex) : nullptr;
}

void D2CurveFeature::InsertVertex(std::unique_ptr<D2DPoint> vertex, const int& part, const int& index)
{
    InsertFeatureVertex(parts, std::move(vertex), part, index);
}

void D2CurveFeature::InsertVertex(std::unique_ptr<D2DPointZM> vertex, const int& part, const int& index)
{
    InsertFeatureVertex(parts, std::move(vertex), part, index);
}

// Takes out the vertex alone: a part left without any stays in the curve, keeps its index and is
// stored with a count of zero.
void D2CurveFeature::DeleteVertex(const int& part, const int& index)
{
    if (D2Polyline* line = FeaturePartAt(parts, part))
        line->RemovePoint(index);
}

int D2CurveFeature::GetVertexCount() const
{
    return FeatureVertexTotal(parts);
}

D2DPoint* D2CurveFeature::FindNearestVertex(double x, double y, const double& tolerance, int& part, int& vertex) const
{
    return NearestFeatureVertex(parts, x, y, tolerance, part, vertex);
}

bool D2CurveFeature::FindNearestSegment(const D2DPoint& p, double& distance, int& part, int& segment) const
{
    return NearestFeatureSegment(parts, p, distance, part, segment);
}

// --- D2PolygonFeature --------------------------------------------------------

D2PolygonFeature::D2PolygonFeature()
{
    type = kFeaturePolygon;
}

D2PolygonFeature::D2PolygonFeature(const D2PolygonFeature& other) : FEATURE()
{
    type = kFeaturePolygon;
    *this = other;
}

D2PolygonFeature& D2PolygonFeature::operator=(const D2PolygonFeature& other)
{
    if (this == &other)
        return *this;
    auto copy = CopyFeatureParts(other.rings);
    CopyAttributes(other);
    rings.swap(copy);
    return *this;
}

std::unique_ptr<FEATURE> D2PolygonFeature::Clone() const
{
    return std::make_unique<D2PolygonFeature>(*this);
}

// Sets the fill style directly, -2 included, where SetFillStyle would refuse it; this is how a
// copy of an ellipse stays an ellipse.
void D2PolygonFeature::CopyAttributes(const D2PolygonFeature& other)
{
    if (this == &other)
        return;
    Copy(other);
    fillStyle = other.fillStyle;
    fillColor = other.fillColor;
    lineColor = other.lineColor;
    lineWidth = other.lineWidth;
    borderColor = other.borderColor;
    borderStyle = other.borderStyle;
    value = other.value;
}

void D2PolygonFeature::AddPart(std::unique_ptr<D2Polyline> ring)
{
    if (!ring)
        return;
    ring->SetHasZ(hasZ);
    // The polygon's box grows with each ring, so it can be scaled or stored without being measured
    // first. It only grows here; GetBoundRect is what shrinks it again.
    m_box.Union(ring->GetBoundRect());
    rings.push_back(std::move(ring));
}

D2Polyline* D2PolygonFeature::GetPart(int index) const
{
    return FeaturePartAt(rings, index);
}

void D2PolygonFeature::SetFillStyle(int style)
{
    // An ellipse stays an ellipse, and only MarkEllipse makes one.
    if (fillStyle == -2 || style == -2)
        return;
    fillStyle = style;
}

void D2PolygonFeature::SerializeVersion(CArchive& ar, int version)
{
    if (ar.IsStoring()) {
        FEATURE::SerializeVersion(ar, version);
        ar << std::int32_t(fillStyle) << fillColor << lineColor << lineWidth << borderColor << std::int32_t(borderStyle)
           << value;
        WriteFeatureParts(ar, rings, hasZ);
        return;
    }
    D2PolygonFeature in;
    if (version >= kFeatureVersionCurrent) {
        FeatureFieldBlock f(ar, kFeatureBaseBytes + kFeaturePolygonStyleBytes + 4);
        ReadFeatureBaseFields(f, in);
        // Assigned directly for the same reason as in CopyAttributes: a stored -2 has to come back
        // as an ellipse.
        in.fillStyle = ReadFeatureInt(f);
        in.fillColor = ReadFeatureInt(f);
        in.lineColor = ReadFeatureInt(f);
        in.lineWidth = ReadFeatureDouble(f);
        in.borderColor = ReadFeatureInt(f);
        in.borderStyle = ReadFeatureInt(f);
        in.value = ReadFeatureDouble(f);
        const std::int32_t ringCount = ReadFeatureInt(f);
        ReadFeatureParts(ar, ringCount, in.type, in.hasZ, version >= kFeatureVersionWithM, in.rings);
    } else {
        // The border colour and style are not part of this layout and keep the values of a new
        // polygon; the fill style comes after the line width.
        CheckFeatureType(ReadFeatureInt(ar), in.type);
        SkipFeatureBytes(ar, 8);
        SkipFeatureBytes(ar, 8);
        in.value = ReadFeatureFloat(ar);
        in.pageUnits = ReadFeatureBool(ar);
        ReadFeatureBox(ar, in.m_box);
        in.fillColor = ReadFeatureInt(ar);
        in.lineColor = ReadFeatureInt(ar);
        in.lineWidth = ReadFeatureDouble(ar);
        in.fillStyle = ReadFeatureInt(ar);
        ReadFeatureParts(ar, ReadFeatureInt(ar), in.type, false, false, in.rings);
    }
    CopyAttributes(in);
    rings.swap(in.rings);
}

void D2PolygonFeature::Offset(double dx, double dy)
{
    OffsetFeatureParts(rings, dx, dy);
}

// Like the curve's, it takes the held edge from the stored box and leaves that box as it is.
void D2PolygonFeature::Scale(const double* factor, int handle)
{
    ScaleFeatureParts(rings, m_box, pageUnits, factor, handle);
}

D2DBox* D2PolygonFeature::GetBoundRect()
{
    StoreBoxIfChanged(m_box, FeaturePartsBox(rings));
    return &m_box;
}

D2DPoint* D2PolygonFeature::GetVertex(const int& part, const int& vertex) const
{
    const D2Polyline* ring = FeaturePartAt(rings, part);
    return ring ? ring->GetPoint(vertex) : nullptr;
}

void D2PolygonFeature::InsertVertex(std::unique_ptr<D2DPoint> vertex, const int& part, const int& index)
{
    InsertFeatureVertex(rings, std::move(vertex), part, index);
}

void D2PolygonFeature::InsertVertex(std::unique_ptr<D2DPointZM> vertex, const int& part, const int& index)
{
    InsertFeatureVertex(rings, std::move(vertex), part, index);
}

void D2PolygonFeature::DeleteVertex(const int& part, const int& index)
{
    if (D2Polyline* ring = FeaturePartAt(rings, part))
        ring->RemovePoint(index);
}

int D2PolygonFeature::GetVertexCount() const
{
    return FeatureVertexTotal(rings);
}

D2DPoint* D2PolygonFeature::FindNearestVertex(double x, double y, const double& tolerance, int& part, int& vertex) const
{
    return NearestFeatureVertex(rings, x, y, tolerance, part, vertex);
}

bool D2PolygonFeature::FindNearestSegment(const D2DPoint& p, double& distance, int& part, int& segment) const
{
    return NearestFeatureSegment(rings, p, distance, part, segment);
}

// The result has a sign: with y upwards a clockwise ring counts as positive and a
// counter-clockwise one as negative. An outer ring of 16 and a hole of 1 drawn the other way round
// give 15; drawn the same way they would give 17. A caller who needs a plain size takes the
// absolute value.
double D2PolygonFeature::GetArea() const
{
    double sum = 0.0;
    for (const auto& ring : rings) {
        const int n = ring->GetCount();
        if (n < 2)
            continue; // no vertex adds nothing, and one vertex closes on itself
        const D2DPoint* first = ring->GetPoint(0);
        const D2DPoint* prev = first;
        for (int i = 1; i < n; ++i) {
            const D2DPoint* cur = ring->GetPoint(i);
            // Twice the signed area between this edge and the y axis; the halving is left to the
            // end.
            sum += (prev->y - cur->y) * (cur->x + prev->x);
            prev = cur;
        }
        // The closing edge back to the first vertex. If the ring already repeats its first vertex
        // at the end, this adds zero.
        sum += (prev->y - first->y) * (first->x + prev->x);
    }
    return sum / 2.0;
}

// --- D2AnnoteFeature ---------------------------------------------------------

namespace {
using AnnoteSlots = SlotPool<sizeof(D2AnnoteFeature), alignof(D2AnnoteFeature), D2AnnoteFeature>;
using PolygonSlots = SlotPool<sizeof(D2PolygonFeature), alignof(D2PolygonFeature), D2PolygonFeature>;
using PointSlots = SlotPool<sizeof(D2PointFeature), alignof(D2PointFeature), D2PointFeature>;
using CurveSlots = SlotPool<sizeof(D2CurveFeature), alignof(D2CurveFeature), D2CurveFeature>;
} // namespace

// Points come from a pool of equal slots and not from the general heap. A class derived from this
// one would inherit the operator and could ask for more than a slot holds; such a request goes to
// the global operator.
void* D2PointFeature::operator new(std::size_t size)
{
    if (size > PointSlots::kSlotSize)
        return ::operator new(size);
    return PointSlots::Allocate();
}

// Must make the same test as operator new, so that each block returns to where it came from; a
// slot given to the heap, or a heap block given to the pool, would corrupt memory.
void D2PointFeature::operator delete(void* p, std::size_t size) noexcept
{
    if (size > PointSlots::kSlotSize)
        ::operator delete(p, size);
    else
        PointSlots::Release(p);
}

// The slot holds the curve object itself; its polylines are allocated separately.
void* D2CurveFeature::operator new(std::size_t size)
{
    if (size > CurveSlots::kSlotSize)
        return ::operator new(size);
    return CurveSlots::Allocate();
}

void D2CurveFeature::operator delete(void* p, std::size_t size) noexcept
{
    if (size > CurveSlots::kSlotSize)
        ::operator delete(p, size);
    else
        CurveSlots::Release(p);
}

// As with curves, just the polygon object lies in the slot, not its rings.
void* D2PolygonFeature::operator new(std::size_t size)
{
    if (size > PolygonSlots::kSlotSize)
        return ::operator new(size);
    return PolygonSlots::Allocate();
}

void D2PolygonFeature::operator delete(void* p, std::size_t size) noexcept
{
    if (size > PolygonSlots::kSlotSize)
        ::operator delete(p, size);
    else
        PolygonSlots::Release(p);
}

void* D2AnnoteFeature::operator new(std::size_t size)
{
    // The class is final, so every annotation fits a slot; anything else would
    // be a plain block, and delete tells the two apart by the same size.
    if (size > AnnoteSlots::kSlotSize)
        return ::operator new(size);
    return AnnoteSlots::Allocate();
}

void D2AnnoteFeature::operator delete(void* p, std::size_t size) noexcept
{
    if (size > AnnoteSlots::kSlotSize)
        ::operator delete(p, size);
    else
        AnnoteSlots::Release(p);
}

D2AnnoteFeature::D2AnnoteFeature()
{
    type = kFeatureAnnote;
}

// Member by member: builders copy one style into a million annotations.
D2AnnoteFeature::D2AnnoteFeature(const D2AnnoteFeature& other) = default;

// The copy constructor is defaulted and picks up a new field by itself, but this list does not.
// Loading ends in this assignment, so a field missing here would be read from the record and then
// dropped.
D2AnnoteFeature& D2AnnoteFeature::operator=(const D2AnnoteFeature& other)
{
    if (this == &other)
        return *this;
    Copy(other);
    x = other.x;
    y = other.y;
    z = other.z;
    m = other.m;
    color = other.color;
    font = other.font;
    size = other.size;
    anchor = other.anchor;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    m_text = other.m_text;
    return *this;
}

std::unique_ptr<FEATURE> D2AnnoteFeature::Clone() const
{
    return std::make_unique<D2AnnoteFeature>(*this);
}

void D2AnnoteFeature::SetFaceName(const QString& face)
{
    font.faceName = ClampFeatureFaceName(face);
}

void D2AnnoteFeature::SerializeVersion(CArchive& ar, int version)
{
    if (ar.IsStoring()) {
        FEATURE::SerializeVersion(ar, version);
        if (hasZ)
            ar << z << m;
        ar << x << y << m_text << color << size << std::int32_t(anchor) << offsetX << offsetY;
        // Clamped again on the way out, so that a face name that did not come through SetFaceName
        // is also stored within the limit.
        ar << font.escapement << ClampFeatureFaceName(font.faceName) << font.italic << font.underline << font.weight;
        return;
    }
    D2AnnoteFeature in;
    QString face;
    if (version >= kFeatureVersionCurrent) {
        // Split from the coordinates for the same reason as in the point reader: the has-Z flag
        // decides how long the next run is.
        FeatureFieldBlock base(ar, kFeatureBaseBytes);
        ReadFeatureBaseFields(base, in);
        const bool readM = version >= kFeatureVersionWithM;
        FeatureFieldBlock f(ar, (in.hasZ ? (readM ? 16 : 8) : 0) + 16);
        if (in.hasZ) {
            in.z = ReadFeatureDouble(f);
            if (readM)
                in.m = ReadFeatureDouble(f);
        }
        in.x = ReadFeatureDouble(f);
        in.y = ReadFeatureDouble(f);
    } else {
        CheckFeatureType(ReadFeatureInt(ar), in.type);
        in.x = ReadFeatureDouble(ar);
        in.y = ReadFeatureDouble(ar);
        SkipFeatureBytes(ar, 4);
        in.pageUnits = ReadFeatureBool(ar);
        ReadFeatureBox(ar, in.m_box);
    }
    // The text and the face name vary in length, so they come from the archive itself and divide
    // the fixed fields into separate runs.
    ar >> in.m_text;
    {
        // The legacy layout has one byte more before the escapement.
        const bool legacy = version < kFeatureVersionCurrent;
        // 36 bytes in the current layout, 37 in the legacy one.
        FeatureFieldBlock f(ar, kFeatureAnnoteStyleBytes + (legacy ? 1 : 0) + 4);
        in.color = ReadFeatureInt(f);
        in.size = ReadFeatureDouble(f);
        in.anchor = ReadFeatureInt(f);
        in.offsetX = ReadFeatureDouble(f);
        in.offsetY = ReadFeatureDouble(f);
        // The byte is taken and dropped; left in place, it would shift the escapement by one.
        if (legacy)
            ReadFeatureBool(f);
        in.font.escapement = ReadFeatureInt(f);
    }
    ar >> face;
    in.font.faceName = ClampFeatureFaceName(face);
    // Italic and underline are read at the width of their members, so both must be one-byte types
    // for this run of 6 to come out even.
    FeatureFieldBlock f(ar, 1 + 1 + 4);
    f >> in.font.italic >> in.font.underline;
    in.font.weight = ReadFeatureInt(f);
    *this = in;
}

void D2AnnoteFeature::Offset(double dx, double dy)
{
    x += dx;
    y += dy;
    // An empty box stays empty: moved sentinels could pass for a real box.
    if (!m_box.IsEmpty()) {
        // GetBoundRect does not measure again when a box is present, so the box has to travel with
        // the anchor, unlike in the other three kinds.
        m_box.xmin += dx;
        m_box.xmax += dx;
        m_box.ymin += dy;
        m_box.ymax += dy;
    }
}

void D2AnnoteFeature::Scale(const double* factor, int handle)
{
    if (!factor || !IsFeatureCornerHandle(handle))
        return;
    // The size takes the magnitude of the factor, the anchor below its sign as well. The size
    // changes even when there is no box to place the anchor by.
    size *= std::fabs(*factor);
    // Without a measured box there is no fixed edge to scale the anchor about.
    if (m_box.IsEmpty())
        return;
    // In page units with handle 1, a box from 0 to 10 both ways and factor 2, an anchor at (2, 8)
    // goes to (4, 6): x about the left edge, y about the bottom one at 10. The stored box is not
    // changed.
    D2DPoint anchorPoint(x, y);
    ScaleFeatureVertex(anchorPoint, FeatureScaleRuleFor(handle, pageUnits), m_box, *factor);
    x = anchorPoint.x;
    y = anchorPoint.y;
}

// A box already present is returned as it is, without a check against the current text or size.
// When pageUnits is false, an empty one is replaced by the anchor alone, with no width or height.
D2DBox* D2AnnoteFeature::GetBoundRect()
{
    // Only drawing and measuring know the text's real extent; an empty box
    // gets the best stand-in there is without a device.
    if (m_box.IsEmpty())
        m_box = pageUnits ? GetTextExtent(1.0) : D2DBox(x, x, y, y);
    return &m_box;
}

} // namespace zr::model
