/*
 * Keeps the settings a graded-symbol plot was made from and moves them to and from the map
 * archive. Serialize writes the base record, a version tag and then the fields, with the four
 * class lists going through WriteClassList and ReadClassList. Reading follows exactly the order of
 * writing, so a field added to one branch must be added at the same place in the other.
 */
#include "map/items/CColorAndProportional.h"

#include "platform/archive/CArchive.h"

#include <QLatin1String>

#include <cstdint>
#include <utility>
#include <vector>

namespace zr::items {

namespace {

const char* const kColorAndProportionalArchiveName = "MapColorAndProportional";

template <class T>
void WriteClassList(CArchive& ar, const std::vector<T>& list)
{
    ar << static_cast<std::int32_t>(list.size());
    for (const T& v : list)
        ar << v;
}

// A list behind its count; the count is checked against the bytes left
// before anything is allocated.
template <class T>
std::vector<T> ReadClassList(CArchive& ar)
{
    // sizeof(T) is the stored size of one element: a count of 1000 doubles is accepted only with
    // 8000 bytes left.
    std::vector<T> list(static_cast<size_t>(ar.ReadCount(CColorAndProportional::kMaxClasses, sizeof(T))));
    for (T& v : list)
        ar >> v;
    return list;
}

} // namespace

CColorAndProportional::CColorAndProportional()
{
    type = zr::model::kGroupTypeColorAndProportional;
    SetCoordKind(zr::model::kCoordData);
    editable = true;
}

CColorAndProportional::~CColorAndProportional() = default;

CColorAndProportional& CColorAndProportional::operator=(const CColorAndProportional& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    Param = other.Param;
    return *this;
}

void CColorAndProportional::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        // Name and version must agree with kColorAndProportionalArchiveName and kArchiveVersion,
        // which the loading branch checks the tag against.
        ar << QStringLiteral("MapColorAndProportional_1.0.0");
        const ColorAndProportionalParam& p = Param;
        ar << p.DatabaseName << p.ColorGrading << p.ClrChannel << p.ClrSymbolLineWidth << p.ClrSymbolAngle;
        WriteClassList(ar, p.LevelVal);
        WriteClassList(ar, p.LevelColor);
        WriteClassList(ar, p.LevelSymbol);
        WriteClassList(ar, p.LevelSymbolSize);
        ar << p.ScaledSymbols << p.PpChannel << p.PpBase << p.PpCoefficient << p.PpSymbolType << p.PpSymbolColor
           << p.SymbolLineClr;
        return;
    }

    ar.ReadVersionTag(QLatin1String(kColorAndProportionalArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Everything is read into a copy first: a damaged record changes nothing.
    ColorAndProportionalParam f;
    ar >> f.DatabaseName >> f.ColorGrading >> f.ClrChannel >> f.ClrSymbolLineWidth >> f.ClrSymbolAngle;
    f.LevelVal = ReadClassList<double>(ar);
    f.LevelColor = ReadClassList<std::int32_t>(ar);
    f.LevelSymbol = ReadClassList<std::int32_t>(ar);
    f.LevelSymbolSize = ReadClassList<double>(ar);
    ar >> f.ScaledSymbols >> f.PpChannel >> f.PpBase >> f.PpCoefficient >> f.PpSymbolType >> f.PpSymbolColor >>
        f.SymbolLineClr;
    // Reached only when no read has thrown; replacing the whole struct also drops the lists held
    // before.
    Param = std::move(f);
}

} // namespace zr::items
