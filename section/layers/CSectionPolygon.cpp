/*
 * Keeps named polygons and polylines in two forms: parallel lists of names, groups and colours,
 * and the page features that draw them. The two are tied by each feature's value, which holds the
 * index of its entry in the lists. Adding appends to the lists and makes a feature, updating
 * changes both sides, and removing erases the entry and lowers the indices of the features behind
 * it. The item readers join the two forms again. Code that changes one side must change the other,
 * or features end up with another entry's name and colours.
 */
#include "section/layers/CSectionPolygon.h"

#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;

namespace {

// Name part of the version tag checked on loading; the storing half writes it out in full with its
// version.
const char* const kPolygonArchiveName = "SectionPolygon";

// The first name equal to `name` without regard to case; -1 when none.
int FindEntry(const std::vector<QString>& names, const QString& name)
{
    // Names may repeat, since adding and renaming do not check for duplicates. A lookup by name
    // then reaches the entry with the lowest index.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The entry a feature value names among `count` entries; -1 for a value
// that is not such an index (negative, fractional, too large, NaN).
int EntryOfValue(double value, int count)
{
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // refused too. With count 3, the value 2.0 gives 2, while 3.0, 1.5 and -1.0 give -1.
    if (!(value >= 0.0) || value >= static_cast<double>(count) || std::floor(value) != value)
        return -1;
    return static_cast<int>(value);
}

// A new ring or part holding copies of `points` in order.
std::unique_ptr<D2Polyline> MakeOutline(const std::vector<D2DPoint>& points)
{
    // Only x and y are taken over from the points.
    auto line = std::make_unique<D2Polyline>();
    line->Reserve(static_cast<int>(points.size()));
    for (const D2DPoint& p : points)
        line->AddPoint(p.x, p.y);
    return line;
}

// The first ring (part) of `lines` replaced by a copy of `points`; one is
// made when there is none. Further rings stay as they are.
void ReplaceFirstOutline(std::vector<std::unique_ptr<D2Polyline>>& lines, bool hasZ,
                         const std::vector<D2DPoint>& points)
{
    std::unique_ptr<D2Polyline> line = MakeOutline(points);
    // The new outline gets the feature's own Z setting, so that it agrees with the rings that
    // stay.
    line->SetHasZ(hasZ);
    if (lines.empty())
        lines.push_back(std::move(line));
    else
        lines.front() = std::move(line);
}

// Erases element `index` of a list; a list too short for it (a damaged
// layer) stays as it is.
template <class T>
void EraseAt(std::vector<T>& list, int index)
{
    // The lists are tested one by one because they may differ in length: an entry can be erased
    // from the longer ones while a shorter one is left alone.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        list.erase(list.begin() + index);
}

// Parallel lists that disagree in length would let a feature's entry index
// reach past one of them.
void RequireSameLength(std::size_t a, std::size_t b, const char* what)
{
    if (a != b) {
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("Section outline lists of unequal length (%1) / 剖面轮廓列表长度不一致 (%1)")
                                    .arg(QLatin1String(what)));
    }
}

// Walks features last to first: those of entry `erased` are deleted, those
// of a later entry move down by one.
template <class Feature, class Remove>
void DropEntryFeatures(const std::vector<Feature*>& features, int erased, Remove remove)
{
    // With entry 1 erased, features of value 0, 1, 2 and 3 become 0, deleted, 1 and 2. Each
    // feature is visited once, so none is lowered twice.
    const double e = static_cast<double>(erased);
    for (std::size_t i = features.size(); i-- > 0;) {
        Feature* f = features[i];
        if (f->value == e)
            remove(f);
        else if (f->value > e)
            f->value -= 1.0;
    }
}

} // namespace

CSectionPolygon::CSectionPolygon()
{
    type = zr::model::kGroupTypeSectionPolygon;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionPolygon::~CSectionPolygon() = default;

CSectionPolygon& CSectionPolygon::operator=(const CSectionPolygon& other)
{
    if (&other == this)
        return *this;
    Copy(&other);
    LayerKind = other.LayerKind;
    // The lists are taken over whole and in order, so an entry index means the same in both
    // layers.
    PolygonNames = other.PolygonNames;
    PolygonGroups = other.PolygonGroups;
    PolygonFillColors = other.PolygonFillColors;
    PolygonBorderColors = other.PolygonBorderColors;
    PolylineNames = other.PolylineNames;
    PolylineGroups = other.PolylineGroups;
    PolylineColors = other.PolylineColors;
    return *this;
}

// ---- looking up --------------------------------------------------------------

int CSectionPolygon::FindPolygonEntry(const QString& name) const { return FindEntry(PolygonNames, name); }

int CSectionPolygon::FindPolylineEntry(const QString& name) const { return FindEntry(PolylineNames, name); }

int CSectionPolygon::PolygonEntryOfValue(double value) const
{
    // Every polygon list must hold the entry, however a damaged layer came about.
    const std::size_t n = std::min({PolygonNames.size(), PolygonGroups.size(), PolygonFillColors.size(),
                                    PolygonBorderColors.size()});
    // The shortest list sets the limit. With lengths 5, 5, 4 and 5, the value 4 gives -1, although
    // three of the lists hold an entry 4.
    return EntryOfValue(value, static_cast<int>(n));
}

int CSectionPolygon::PolylineEntryOfValue(double value) const
{
    // Limited by the shortest of the polyline lists, as for polygons, so a valid result can index
    // all of them.
    const std::size_t n = std::min({PolylineNames.size(), PolylineGroups.size(), PolylineColors.size()});
    return EntryOfValue(value, static_cast<int>(n));
}

// ---- item operations -----------------------------------------------------------

void CSectionPolygon::AddPolygon(const QString& name, const QString& group, std::int32_t fillColor,
                                 std::int32_t borderColor, double borderWidth, const std::vector<D2DPoint>& points)
{
    // All the polygon lists grow together, which keeps one index valid across them. A name already
    // in use gets a second entry.
    PolygonNames.push_back(name);
    PolygonGroups.push_back(group);
    PolygonFillColors.push_back(fillColor);
    PolygonBorderColors.push_back(borderColor);

    auto polygon = std::make_unique<D2PolygonFeature>();
    polygon->pageUnits = true;
    polygon->fillColor = fillColor;
    polygon->lineColor = borderColor;
    polygon->lineWidth = borderWidth;
    // The index of the entry just appended, so the lists must have grown first: with three entries
    // before the call, the new feature gets the value 3.
    polygon->value = static_cast<double>(PolygonNames.size() - 1);
    polygon->AddPart(MakeOutline(points));
    // The qualifier is needed because this class's own AddPolygon hides the base's function of the
    // same name.
    CBaseGroup::AddPolygon(std::move(polygon));
}

void CSectionPolygon::AddPolyline(const QString& name, const QString& group, std::int32_t color, double width,
                                  const std::vector<D2DPoint>& points)
{
    // The polyline lists grow together and are numbered separately from the polygons: polygon
    // entry 0 and polyline entry 0 are unrelated.
    PolylineNames.push_back(name);
    PolylineGroups.push_back(group);
    PolylineColors.push_back(color);

    auto curve = std::make_unique<D2CurveFeature>();
    curve->pageUnits = true;
    curve->color = color;
    curve->lineWidth = width;
    // Taken after the name was appended, so it is the new entry's own index.
    curve->value = static_cast<double>(PolylineNames.size() - 1);
    curve->AddPart(MakeOutline(points));
    AddCurve(std::move(curve));
}

void CSectionPolygon::UpdatePolygon(const QString& oldName, const QString& newName, const QString& group,
                                    std::int32_t fillColor, std::int32_t borderColor, double borderWidth,
                                    const std::vector<D2DPoint>& points)
{
    const int entry = FindPolygonEntry(oldName);
    // An unknown name changes nothing. The second test makes sure that all the lists hold the
    // entry before they are written at that index.
    if (entry < 0 || PolygonEntryOfValue(entry) != entry)
        return;
    const auto i = static_cast<std::size_t>(entry);
    // The entry keeps its index under the new name, so the features' values stay as they are.
    PolygonNames[i] = newName;
    PolygonGroups[i] = group;
    PolygonFillColors[i] = fillColor;
    PolygonBorderColors[i] = borderColor;
    // The whole layer is searched, since more than one feature may carry the entry's value; all
    // that match get the same style and outline.
    for (int k = 0; k < GetPolygonCount(); ++k) {
        D2PolygonFeature* polygon = GetPolygon(k);
        if (!polygon || polygon->value != static_cast<double>(entry))
            continue;
        polygon->fillColor = fillColor;
        polygon->lineColor = borderColor;
        polygon->lineWidth = borderWidth;
        // The first ring is replaced and any further rings, such as holes, keep their old points.
        ReplaceFirstOutline(polygon->rings, polygon->hasZ, points);
        // The stored bounds belong to the old points and have to be dropped once the ring is
        // replaced.
        polygon->ResetBoundRect();
    }
    // The features were edited in place, so the layer is told once, after the last of them.
    FeaturesChanged();
}

void CSectionPolygon::UpdatePolyline(const QString& oldName, const QString& newName, const QString& group,
                                     std::int32_t color, double width, const std::vector<D2DPoint>& points)
{
    const int entry = FindPolylineEntry(oldName);
    // As for polygons: the name must be known and all the polyline lists must reach the entry,
    // otherwise nothing is changed.
    if (entry < 0 || PolylineEntryOfValue(entry) != entry)
        return;
    const auto i = static_cast<std::size_t>(entry);
    PolylineNames[i] = newName;
    PolylineGroups[i] = group;
    PolylineColors[i] = color;
    for (int k = 0; k < GetCurveCount(); ++k) {
        D2CurveFeature* curve = GetCurve(k);
        if (!curve || curve->value != static_cast<double>(entry))
            continue;
        curve->color = color;
        curve->lineWidth = width;
        // Further parts of a multi-part curve keep their points.
        ReplaceFirstOutline(curve->parts, curve->hasZ, points);
        curve->ResetBoundRect();
    }
    FeaturesChanged();
}

void CSectionPolygon::RemovePolygon(const QString& name)
{
    const int entry = FindPolygonEntry(name);
    // Unlike an update, removal does not ask that all the lists hold the entry, so an entry with a
    // short list can still be removed by name.
    if (entry < 0)
        return;
    EraseAt(PolygonNames, entry);
    EraseAt(PolygonGroups, entry);
    EraseAt(PolygonFillColors, entry);
    EraseAt(PolygonBorderColors, entry);
    // The pointers are gathered before anything is deleted, because deleting from the layer while
    // counting through it would shift the positions still to be visited.
    std::vector<D2PolygonFeature*> polygons;
    polygons.reserve(static_cast<std::size_t>(GetPolygonCount()));
    for (int k = 0; k < GetPolygonCount(); ++k) {
        if (D2PolygonFeature* p = GetPolygon(k))
            polygons.push_back(p);
    }
    // Deletes the entry's features and renumbers the later ones to match the shortened lists. The
    // qualifier reaches the base's removal by pointer, which this class's RemovePolygon by name
    // hides.
    DropEntryFeatures(polygons, entry, [this](const D2PolygonFeature* p) { CBaseGroup::RemovePolygon(p); });
    FeaturesChanged();
}

void CSectionPolygon::RemovePolyline(const QString& name)
{
    const int entry = FindPolylineEntry(name);
    if (entry < 0)
        return;
    // Where names repeat, this removes the first matching entry; a later one of the same name
    // stays and moves down by one.
    EraseAt(PolylineNames, entry);
    EraseAt(PolylineGroups, entry);
    EraseAt(PolylineColors, entry);
    std::vector<D2CurveFeature*> curves;
    curves.reserve(static_cast<std::size_t>(GetCurveCount()));
    for (int k = 0; k < GetCurveCount(); ++k) {
        if (D2CurveFeature* c = GetCurve(k))
            curves.push_back(c);
    }
    // Has to follow the erasing above as one change: between the two steps, the values of later
    // curves point one entry too far.
    DropEntryFeatures(curves, entry, [this](const D2CurveFeature* c) { RemoveCurve(c); });
    FeaturesChanged();
}

// ---- reading the outlines ------------------------------------------------------

std::vector<SectionOutlineItem> CSectionPolygon::PolygonItems() const
{
    std::vector<SectionOutlineItem> items;
    items.reserve(static_cast<std::size_t>(GetPolygonCount()));
    for (int k = 0; k < GetPolygonCount(); ++k) {
        const D2PolygonFeature* polygon = GetPolygon(k);
        // A feature whose value names no complete entry is left out of the result, so the list may
        // be shorter than the feature count.
        const int entry = polygon ? PolygonEntryOfValue(polygon->value) : -1;
        if (entry < 0)
            continue;
        const auto i = static_cast<std::size_t>(entry);
        // The items come in feature order. The feature number k and the entry number are separate
        // indices and can differ, for example after features were reordered or skipped; outlines
        // are represented by part 0 alone.
        items.push_back({.feature = k, .entry = entry, .name = PolygonNames[i], .group = PolygonGroups[i],
                         .color = PolygonFillColors[i], .borderColor = PolygonBorderColors[i],
                         .width = polygon->lineWidth, .vertices = polygon->GetPart(0)});
    }
    return items;
}

std::vector<SectionOutlineItem> CSectionPolygon::PolylineItems() const
{
    std::vector<SectionOutlineItem> items;
    items.reserve(static_cast<std::size_t>(GetCurveCount()));
    for (int k = 0; k < GetCurveCount(); ++k) {
        const D2CurveFeature* curve = GetCurve(k);
        // Resolved against the polyline lists, so a null curve or a value outside them gives -1
        // and is skipped.
        const int entry = curve ? PolylineEntryOfValue(curve->value) : -1;
        if (entry < 0)
            continue;
        const auto i = static_cast<std::size_t>(entry);
        // A polyline has a single colour, which fills both colour fields so that callers can treat
        // the two kinds of item alike.
        items.push_back({.feature = k, .entry = entry, .name = PolylineNames[i], .group = PolylineGroups[i],
                         .color = PolylineColors[i], .borderColor = PolylineColors[i], .width = curve->lineWidth,
                         .vertices = curve->GetPart(0)});
    }
    return items;
}

// ---- archive -------------------------------------------------------------------

void CSectionPolygon::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("SectionPolygon_1.1.0");
        WriteSectionTexts(ar, PolygonNames);
        WriteSectionTexts(ar, PolygonGroups);
        WriteSectionInts(ar, PolygonFillColors);
        WriteSectionInts(ar, PolygonBorderColors);
        // The part added with the polylines starts here. It comes after all the polygon lists, so
        // a reader of an older record can stop at this point.
        ar << LayerKind;
        WriteSectionTexts(ar, PolylineNames);
        WriteSectionTexts(ar, PolylineGroups);
        WriteSectionInts(ar, PolylineColors);
        return;
    }

    const int version = ar.ReadVersionTag(QLatin1String(kPolygonArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read apart and taken over only once the whole record was read.
    std::vector<QString> polygonNames, polygonGroups, polylineNames, polylineGroups;
    std::vector<std::int32_t> fillColors, borderColors, polylineColors;
    // The kind a record from before the polylines gets, since it stores none.
    std::int32_t kind = kPolygonLayer;
    ReadSectionTexts(ar, polygonNames, CSectionPolygon::kMaxEntryCount);
    ReadSectionTexts(ar, polygonGroups, CSectionPolygon::kMaxEntryCount);
    ReadSectionInts(ar, fillColors, kMaxEntryCount);
    ReadSectionInts(ar, borderColors, kMaxEntryCount);
    // For an older record the polyline lists stay empty, and the length checks below compare 0
    // with 0.
    if (version >= kArchiveVersionPolylines) {
        ar >> kind;
        ReadSectionTexts(ar, polylineNames, CSectionPolygon::kMaxEntryCount);
        ReadSectionTexts(ar, polylineGroups, CSectionPolygon::kMaxEntryCount);
        ReadSectionInts(ar, polylineColors, kMaxEntryCount);
    }
    // Checked before any list is taken over, so a mismatch throws while the layer still holds its
    // previous lists.
    RequireSameLength(polygonNames.size(), polygonGroups.size(), "polygon groups");
    RequireSameLength(polygonNames.size(), fillColors.size(), "polygon fill colours");
    RequireSameLength(polygonNames.size(), borderColors.size(), "polygon border colours");
    RequireSameLength(polylineNames.size(), polylineGroups.size(), "polyline groups");
    RequireSameLength(polylineNames.size(), polylineColors.size(), "polyline colours");

    // Nothing is read or checked from here on; the moves replace all the lists together, which
    // keeps them at matching lengths.
    LayerKind = kind;
    PolygonNames = std::move(polygonNames);
    PolygonGroups = std::move(polygonGroups);
    PolygonFillColors = std::move(fillColors);
    PolygonBorderColors = std::move(borderColors);
    PolylineNames = std::move(polylineNames);
    PolylineGroups = std::move(polylineGroups);
    PolylineColors = std::move(polylineColors);
}

} // namespace zr::section
