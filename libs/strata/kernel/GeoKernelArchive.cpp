// The result's chunk of a model file: the codes as bytes, the legend, the
// interface meshes and the solved fields, so a reopened model shows and
// classifies without computing again. Loading reads into a fresh result and
// swaps it in only when the whole chunk read and checked out.
#include "libs/strata/kernel/GeoKernelFields.h"
#include "libs/strata/kernel/GeoModelKernel.h"

#include "platform/archive/CArchive.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace zr::strata {

namespace geokernel_archive {

constexpr int kResultVersion = 10000; // "1.0.0"
const char* const kResultTag = "ZrGeoResult_1.0.0";
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void Bad(const char* what)
{
    throw CArchiveException(CArchiveException::badSchema, QString::fromLatin1(what));
}

// The count goes first as an int32, the form GetDoubles expects.
void PutDoubles(CArchive& ar, const std::vector<double>& v)
{
    ar << std::int32_t(v.size());
    for (const double d : v)
        ar << d;
}

void GetDoubles(CArchive& ar, std::vector<double>& v)
{
    // The second argument is the least size of one stored item, here a double; it has to follow
    // any change of the item's format.
    const std::int32_t n = ar.ReadCount(kMaxCount, 8);
    v.resize(std::size_t(n));
    for (double& d : v) {
        ar >> d;
        if (!std::isfinite(d))
            Bad("a value of the model's result is not a number");
    }
}

// Stores or loads one field. faultCount is the size of the fault list the field's indices refer
// to, so when loading, that list must already have its final size.
void SerializeField(CArchive& ar, GeoField& f, std::size_t faultCount)
{
    // Both directions walk this one table, which keeps the ten lists in the same order. Reordering
    // it changes the file format.
    std::vector<double>* lists[] = {&f.vx, &f.vy, &f.vz, &f.vw, &f.gx, &f.gy, &f.gz, &f.gwx, &f.gwy, &f.gwz};
    if (ar.IsStoring()) {
        ar << f.range << f.c0 << f.drift[0] << f.drift[1] << f.drift[2];
        for (auto* l : lists)
            PutDoubles(ar, *l);
        ar << std::int32_t(f.faults.size());
        for (std::size_t i = 0; i < f.faults.size(); ++i)
            ar << f.faults[i] << f.faultCoef[i];
        return;
    }
    ar >> f.range >> f.c0 >> f.drift[0] >> f.drift[1] >> f.drift[2];
    // Written as a negated comparison so that a NaN range fails too. EvaluateFieldSources divides
    // by the range, so zero must not get through.
    if (!(f.range > 0) || !std::isfinite(f.range) || !std::isfinite(f.c0) || !std::isfinite(f.drift[0]) ||
        !std::isfinite(f.drift[1]) || !std::isfinite(f.drift[2]))
        Bad("a field of the model's result is damaged");
    for (auto* l : lists)
        GetDoubles(ar, *l);
    // The evaluation loops run to vx.size() and gx.size() and index the sibling lists without a
    // check, so unequal lengths would read past an end.
    if (f.vy.size() != f.vx.size() || f.vz.size() != f.vx.size() || f.vw.size() != f.vx.size() ||
        f.gy.size() != f.gx.size() || f.gz.size() != f.gx.size() || f.gwx.size() != f.gx.size() ||
        f.gwy.size() != f.gx.size() || f.gwz.size() != f.gx.size())
        Bad("a field of the model's result is damaged");
    // Each entry is an index of 4 bytes and a coefficient of 8.
    const std::int32_t n = ar.ReadCount(kMaxCount, 12);
    f.faults.resize(std::size_t(n));
    f.faultCoef.resize(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i) {
        ar >> f.faults[std::size_t(i)] >> f.faultCoef[std::size_t(i)];
        // The sign is tested before the conversion to size_t. EvaluateFieldFull later uses the
        // index directly on the fault list.
        if (f.faults[std::size_t(i)] < 0 || std::size_t(f.faults[std::size_t(i)]) >= faultCount ||
            !std::isfinite(f.faultCoef[std::size_t(i)]))
            Bad("a field of the model's result names a fault it does not hold");
    }
}

// One function serves both directions, so the box cannot be const even when it is only stored.
void SerializeBox(CArchive& ar, Box3D& b)
{
    if (ar.IsStoring())
        ar << b.minX << b.maxX << b.minY << b.maxY << b.minZ << b.maxZ;
    else
        ar >> b.minX >> b.maxX >> b.minY >> b.maxY >> b.minZ >> b.maxZ;
}

} // namespace geokernel_archive


// Loading fills the members in place and may throw halfway, leaving them partly read; the caller
// has to pass a fresh object and drop it on an exception. Faults come before series because a
// series' field is checked against the number of faults.
void GeoSolvedFields::Serialize(CArchive& ar)
{
    geokernel_archive::SerializeBox(ar, box);
    if (ar.IsStoring()) {
        ar << cx << cy << cz << scale;
        ar << std::int32_t(faults.size());
        for (GeoFaultRule& f : faults) {
            geokernel_archive::SerializeField(ar, f.field, faults.size());
            ar << f.isovalue;
        }
        ar << std::int32_t(series.size());
        for (GeoSeriesRule& s : series) {
            ar << s.hasField << s.onlap << s.bottomCode;
            geokernel_archive::SerializeField(ar, s.field, faults.size());
            geokernel_archive::PutDoubles(ar, s.isovalues);
            ar << std::int32_t(s.isoCodes.size());
            ar.Write(s.isoCodes.data(), qint64(s.isoCodes.size()));
        }
        ar << std::int32_t(topoNx) << std::int32_t(topoNy);
        geokernel_archive::PutDoubles(ar, topo);
        return;
    }
    ar >> cx >> cy >> cz >> scale;
    if (!box.IsValid() || !(scale > 0) || !std::isfinite(scale) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(cz))
        geokernel_archive::Bad("the model's result is damaged");
    // A field takes at least 52 bytes (its scalars and counts).
    faults.resize(std::size_t(ar.ReadCount(geokernel_archive::kMaxCount, 52)));
    for (GeoFaultRule& f : faults) {
        geokernel_archive::SerializeField(ar, f.field, faults.size());
        ar >> f.isovalue;
        // A fault's own field may not depend on other faults: EvaluateFieldFull evaluates it from
        // its sources and drift alone and would ignore such entries.
        if (!f.field.faults.empty())
            geokernel_archive::Bad("a fault of the model's result is damaged");
    }
    series.resize(std::size_t(ar.ReadCount(geokernel_archive::kMaxCount, 52)));
    for (GeoSeriesRule& s : series) {
        ar >> s.hasField >> s.onlap >> s.bottomCode;
        geokernel_archive::SerializeField(ar, s.field, faults.size());
        geokernel_archive::GetDoubles(ar, s.isovalues);
        s.isoCodes.resize(std::size_t(ar.ReadCount(geokernel_archive::kMaxCount, 1)));
        ar.Read(s.isoCodes.data(), qint64(s.isoCodes.size()));
        // Isovalues and codes are parallel lists, one code per isovalue, and a series that has a
        // field needs at least one pair.
        if (s.isoCodes.size() != s.isovalues.size() || (s.hasField && s.isovalues.empty()))
            geokernel_archive::Bad("a series of the model's result is damaged");
    }
    // Read through int32 locals, so the width in the file does not depend on the type of the
    // members.
    std::int32_t tnx = 0, tny = 0;
    ar >> tnx >> tny;
    topoNx = tnx, topoNy = tny;
    geokernel_archive::GetDoubles(ar, topo);
    // The product is taken in 64 bits: 65536 x 65536 does not fit in 32. No topography is stored
    // as an empty list with at least one of the sizes zero.
    if (tnx < 0 || tny < 0 || std::int64_t(tnx) * tny != std::int64_t(topo.size()))
        geokernel_archive::Bad("the topography of the model's result is damaged");
}

// Stores the result, or loads it into a separate object that replaces this one by a move as the
// last step. An exception on the way therefore leaves the current result as it was.
void GeoModelResult::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << QString::fromLatin1(geokernel_archive::kResultTag);
        // A copy, because SerializeBox takes a reference it could also write to.
        Box3D b = box;
        geokernel_archive::SerializeBox(ar, b);
        ar << std::int32_t(nx) << std::int32_t(ny) << std::int32_t(nz);
        ar << std::int32_t(codes.size());
        ar.Write(codes.data(), qint64(codes.size()));
        ar << std::int32_t(legend.size());
        for (const StrataParam& p : legend)
            ar << std::int32_t(p.kind) << p.name << p.series << p.flag << p.colour;
        ar << std::int32_t(interfaces.size());
        for (const scene3d::StrataInterface& f : interfaces) {
            ar << f.name << f.colour << std::int32_t(f.vertices.size());
            for (const scene3d::StrataVertex& v : f.vertices)
                ar << v.x << v.y << v.z << v.nx << v.ny << v.nz;
        }
        // Tells the loader whether a block of solved fields follows; without them the pointer
        // stays null after loading.
        ar << bool(m_fields != nullptr);
        if (m_fields) {
            // Storing only reads the fields.
            const_cast<GeoSolvedFields&>(*m_fields).Serialize(ar);
        }
        return;
    }
    ar.ReadVersionTag(QStringLiteral("ZrGeoResult"), geokernel_archive::kResultVersion);
    GeoModelResult next;
    geokernel_archive::SerializeBox(ar, next.box);
    std::int32_t inx = 0, iny = 0, inz = 0;
    ar >> inx >> iny >> inz;
    next.nx = inx, next.ny = iny, next.nz = inz;
    const std::int32_t cellCount = ar.ReadCount(geokernel_archive::kMaxCount, 1);
    // A result without cells may carry a box that is not valid; one with cells may not.
    const bool empty = cellCount == 0;
    // Each factor is below 2^31, so the first product fits; the second is
    // checked before it is taken.
    const std::int64_t layer = std::int64_t(std::max(inx, 0)) * std::max(iny, 0);
    // The first case keeps the division below away from zero. With 100 x 80 x 50 cells, layer is
    // 8000 and the count must be 400000.
    const bool cellsMatch = inz >= 0 && (inz == 0 ? cellCount == 0
                                                  : layer <= std::numeric_limits<std::int64_t>::max() / inz &&
                                                        layer * inz == std::int64_t(cellCount));
    if (inx < 0 || iny < 0 || inz < 0 || !cellsMatch ||
        (!empty && !next.box.IsValid()))
        geokernel_archive::Bad("the model's result is damaged");
    next.codes.resize(std::size_t(cellCount));
    ar.Read(next.codes.data(), cellCount);
    // A legend entry takes at least 4 + 1 + 1 + 1 + 4 bytes.
    next.legend.resize(std::size_t(ar.ReadCount(255, 11)));
    for (StrataParam& p : next.legend) {
        std::int32_t kind = 0;
        ar >> kind >> p.name >> p.series >> p.flag >> p.colour;
        p.kind = kind;
    }
    // Codes are one byte and count strata from 1, with 0 also accepted here. With 3 legend
    // entries, 0 to 3 pass and 4 fails; the single byte is also why the legend is limited to 255
    // entries.
    for (const std::uint8_t c : next.codes)
        if (c > next.legend.size())
            geokernel_archive::Bad("the model's result holds a code without a stratum");
    next.interfaces.resize(std::size_t(ar.ReadCount(geokernel_archive::kMaxCount, 9)));
    for (scene3d::StrataInterface& f : next.interfaces) {
        ar >> f.name >> f.colour;
        // A vertex is counted as six numbers of 8 bytes, its position and normal.
        f.vertices.resize(std::size_t(ar.ReadCount(geokernel_archive::kMaxCount, 48)));
        for (scene3d::StrataVertex& v : f.vertices)
            ar >> v.x >> v.y >> v.z >> v.nx >> v.ny >> v.nz;
    }
    bool hasFields = false;
    ar >> hasFields;
    if (hasFields) {
        auto fields = std::make_shared<GeoSolvedFields>();
        fields->Serialize(ar);
        // These codes can only be checked here, since the fields do not know the legend.
        // bottomCode may be 0, whereas the code of an isovalue must name a stratum.
        for (const GeoSeriesRule& s : fields->series) {
            bool bad = s.bottomCode > next.legend.size();
            for (const std::uint8_t c : s.isoCodes)
                bad = bad || c == 0 || c > next.legend.size();
            if (bad)
                geokernel_archive::Bad("a series of the model's result names a stratum it does not hold");
        }
        // Attached only after the checks, so a result never shares fields that name an unknown
        // stratum.
        next.m_fields = std::move(fields);
    }
    *this = std::move(next);
}

} // namespace zr::strata
