// Gathering a section page's outlines into export records: the fast page
// to survey mapping against the frame's own, the reference section of a
// view, and which outlines are listed, left out and reported.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "libs/raster/image/CmImage.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionOutlineExport.h"
#include "section/layers/SectionOutlineFiles.h"

using namespace zr::section;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

namespace {

// Comparing bytes makes two equal NaN patterns match and tells 0.0 from -0.0; == does the opposite
// in both cases.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Plot 2..12 x 1..6 cm showing distances `start`..`start + 100` and
// values 10..60.
SectionFrame Frame(double start)
{
    // 100 distances at 0.1 fill the 10 cm width and 50 values fill the 5 cm height. Only the
    // distances depend on start, so frames with different starts turn the same page x into
    // different distances.
    SectionFrame f;
    f.PlotRect = D2DBox(2, 12, 1, 6);
    f.DataXMin = f.HorzStart = start;
    f.DataXMax = f.HorzEnd = start + 100;
    f.DataYMin = 10;
    f.DataYMax = 60;
    f.ScaleX = f.ScaleY = f.HorzFactor = 0.1;
    return f;
}

SectionLineGeometry Line(std::vector<double> distances)
{
    SectionLineGeometry g;
    // A non-zero offset makes a mix-up of station distance and axis position show up as a wrong
    // point.
    g.DistanceOffset = 3.5;
    for (std::size_t i = 0; i < distances.size(); ++i)
        g.Stations.push_back({500000.0 + 7.0 * double(i), 3000000.0 - 3.0 * double(i * i), distances[i]});
    return g;
}

ParentName View(const char* name, int id, int parent)
{
    ParentName v;
    v.strName = QString::fromLatin1(name);
    v.nId = id;
    v.nParentId = parent;
    v.rcView = D2DBox(0, 30, 0, 10);
    // A view without a parent is the section set and the others are sections; the id also serves
    // as the order.
    v.nKind = parent < 0 ? zr::model::kViewKindSectionSet : zr::model::kViewKindSection;
    v.nOrder = id;
    return v;
}

// The pointer is taken before the move, and the page keeps the layer alive afterwards. The view
// must already exist, because its name is read through the pointer that GetViewById returns.
template <class T>
T* Add(ZrSecBasemap& page, const char* name, int viewId, std::unique_ptr<T> layer)
{
    T* raw = layer.get();
    page.AddGroup(QString::fromLatin1(name), std::move(layer), page.GetViewById(viewId)->strName, viewId, false);
    return raw;
}

std::vector<D2DPoint> Points(std::initializer_list<D2DPoint> points) { return points; }

} // namespace

TEST(SectionOutlineExport, MappingGivesThePageToWorldOfTheFrameBitForBit)
{
    const SectionFrame frame = Frame(-20);
    // These shapes are hard for a lookup that skips the full scan: equal neighbours make segments
    // of no length, falling distances reverse the comparisons, a line that turns back has several
    // segments for one distance, and one or no station leaves nothing to interpolate.
    const struct {
        const char* what;
        std::vector<double> distances;
    } lines[] = {
        {"rising", {-30, -10, 0, 0, 15, 40, 41, 90}},
        {"falling", {90, 60, 60, 20, 0, -25}},
        {"all equal", {10, 10, 10}},
        {"turning back", {-30, 10, 50, 20, 70, 0}},
        {"one station", {5}},
        {"none", {}},
    };
    // Page x across and beyond the plot, on station distances and between.
    std::vector<double> xs{-5.0, 0.0, 1.0, 2.0, 3.25, 5.0};
    // This inverts the mapping of the frame, with 3.5 as the line's offset and -20 as its start.
    // Distance 0 gives 23.5 * 0.1 + 2 = 4.35, so these points fall on stations up to rounding.
    for (double d : {-30.0, -10.0, 0.0, 15.0, 20.0, 40.0, 60.0, 90.0})
        xs.push_back((d + 3.5 + 20.0) * 0.1 + 2.0);
    // The steps run from 0.5 to 15.3, past both plot edges at 2 and 12, and mostly fall between
    // stations.
    for (int i = 0; i <= 40; ++i)
        xs.push_back(0.5 + 0.37 * i);
    // Comparisons with NaN are false, so a search can end in a different place than a scan does;
    // both ways must still give the same bits.
    xs.push_back(std::numeric_limits<double>::quiet_NaN());
    for (const auto& l : lines) {
        const SectionLineGeometry geometry = Line(l.distances);
        // One mapping serves all points of a line, so whatever it prepares in advance must not
        // depend on a single point.
        const SectionPageMapping mapping(frame, geometry);
        for (double px : xs) {
            double x0, y0, v0, x1, y1, v1;
            // The frame's own function is the reference. The page y stays fixed because only x
            // decides which stations are used.
            zr::section::PageToWorld(frame, geometry, px, 3.3, x0, y0, v0);
            mapping.PageToWorld(px, 3.3, x1, y1, v1);
            EXPECT_TRUE(SameBits(x0, x1) && SameBits(y0, y1) && SameBits(v0, v1))
                << l.what << " at " << px << ": " << x0 << "," << y0 << " vs " << x1 << "," << y1;
        }
    }
}

namespace {

// A set of three sections under "Map_1":
//  Section_1: a section grid holding a picture, then a curve section (the
//             reference), then an empty section;
//  Section_2: an empty section (the reference);
//  Section_3: only a section grid holding a picture (no reference).
// Polyline layers in each and a polygon layer in Section_1.
struct OutlinePage {
    ZrSecBasemap page;
    CSectionLine* line = nullptr;
    CSectionNull* null2 = nullptr;
    CSectionPolygon* lines1 = nullptr;
    CSectionPolygon* lines2 = nullptr;
    CSectionPolygon* lines3 = nullptr;
    CSectionPolygon* polygons1 = nullptr;

    OutlinePage()
    {
        // The views come first, since Add reads the name of the view it is given.
        page.AddViews({View("Map_1", 1, -1), View("Section_1", 2, 1), View("Section_2", 3, 1),
                       View("Section_3", 4, 1)});
        auto picture = std::make_unique<CSectionGrid>();
        // The sections of this view start at 1000, 0 and 500. Taking the wrong one as the
        // reference would move the exported vertices.
        picture->Frame = Frame(1000);
        picture->SetImage(std::make_unique<CmImage>());
        Add(page, "Picture", 2, std::move(picture));
        auto l = std::make_unique<CSectionLine>();
        l->Frame = Frame(0);
        l->Geometry = Line({-10, 0, 20, 50, 80, 120});
        line = Add(page, "Curves", 2, std::move(l));
        auto n1 = std::make_unique<CSectionNull>();
        n1->Frame = Frame(500);
        // This empty section could be a reference too, as the one in Section_2 is, but it comes
        // after the curve section and so is not chosen.
        Add(page, "Empty", 2, std::move(n1));
        auto n2 = std::make_unique<CSectionNull>();
        n2->Frame = Frame(-50);
        // The distances fall along this line, so the export is also tried on a line running
        // backwards.
        n2->Geometry = Line({120, 60, 0, -60});
        null2 = Add(page, "Empty", 3, std::move(n2));
        auto picture3 = std::make_unique<CSectionGrid>();
        // A picture alone gives its view no reference, which is what leaves the outlines of
        // Section_3 without a mapping.
        picture3->SetImage(std::make_unique<CmImage>());
        Add(page, "Picture", 4, std::move(picture3));

        lines1 = AddOutlines("Section Curve", 2, CSectionPolygon::kPolylineLayer);
        lines1->AddPolyline(QStringLiteral("Section Polyline_1"), QStringLiteral("Fault"), 255, 0.5,
                            Points({{3, 2}, {4, 2.5}, {5.5, 4}}));
        lines1->AddPolyline(QStringLiteral("Section Polyline_2"), QStringLiteral("Seam"), 65280, 0.5,
                            Points({{6, 3}}));
        lines2 = AddOutlines("Section Curve", 3, CSectionPolygon::kPolylineLayer);
        lines2->AddPolyline(QStringLiteral("Section Polyline_3"), QStringLiteral("fault"), 7, 0.5,
                            Points({{2.5, 5}, {11, 1.5}}));
        lines3 = AddOutlines("Section Curve", 4, CSectionPolygon::kPolylineLayer);
        lines3->AddPolyline(QStringLiteral("Section Polyline_4"), QStringLiteral("Fault"), 1, 0.5,
                            Points({{3, 3}, {4, 4}}));
        lines3->AddPolyline(QStringLiteral("Section Polyline_5"), QStringLiteral("Fault"), 1, 0.5,
                            Points({{5, 3}, {6, 4}}));
        polygons1 = AddOutlines("Polygon", 2, CSectionPolygon::kPolygonLayer);
        polygons1->AddPolygon(QStringLiteral("Polygon_1"), QStringLiteral("Ore"), 0x123456, 0, 0.2,
                              Points({{3, 2}, {5, 2}, {5, 4}, {3, 4}}));
        // With two vertices this polygon encloses nothing; it is here to be listed and then
        // dropped.
        polygons1->AddPolygon(QStringLiteral("Polygon_2"), QStringLiteral("Ore"), 0x654321, 0, 0.2,
                              Points({{6, 2}, {7, 2}}));
    }

    CSectionPolygon* AddOutlines(const char* name, int viewId, std::int32_t kind)
    {
        auto layer = std::make_unique<CSectionPolygon>();
        // The kind decides whether the layer is listed under polylines or polygons.
        layer->LayerKind = kind;
        return Add(page, name, viewId, std::move(layer));
    }
};

} // namespace

TEST(SectionOutlineExport, RecordsTakeTheirViewsReferenceSectionAndEntries)
{
    OutlinePage p;
    const std::vector<SectionOutlineChoice> listed = ListSectionOutlines(p.page, SectionOutlineKind::Polyline);
    // Section_1 has two polylines, Section_2 one and Section_3 two. Listing does not ask for a
    // reference section; gathering does.
    ASSERT_EQ(listed.size(), 5u);
    QStringList messages;
    const std::vector<SectionExportItem> records =
        GatherSectionExportItems(p.page, SectionOutlineKind::Polyline, listed, messages);
    // The two outlines of Section_3 are left out with a message each.
    EXPECT_EQ(messages, QStringList({QStringLiteral("There is no section map in Map_1->Section_3"),
                                     QStringLiteral("There is no section map in Map_1->Section_3")}));
    // Five listed less the two of Section_3 leaves three, in listing order.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Name, QStringLiteral("Section Polyline_1"));
    EXPECT_EQ(records[0].GroupName, QStringLiteral("Fault"));
    EXPECT_EQ(records[0].Colour, 255);
    EXPECT_EQ(records[0].ParentViewName, QStringLiteral("Map_1"));
    EXPECT_EQ(records[0].ViewName, QStringLiteral("Section_1"));
    // A polyline of one vertex is written.
    EXPECT_EQ(records[1].Name, QStringLiteral("Section Polyline_2"));
    EXPECT_EQ(records[1].Vertices.size(), 1u);
    EXPECT_EQ(records[2].ViewName, QStringLiteral("Section_2"));

    // Each vertex through its view's reference section: the curve section
    // behind the picture in Section_1, the empty section in Section_2.
    const struct {
        std::size_t record;
        const SectionFrame& frame;
        const SectionLineGeometry& geometry;
        std::vector<D2DPoint> page;
    } expected[] = {{0, p.line->Frame, p.line->Geometry, {{3, 2}, {4, 2.5}, {5.5, 4}}},
                    {2, p.null2->Frame, p.null2->Geometry, {{2.5, 5}, {11, 1.5}}}};
    for (const auto& e : expected) {
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(records[e.record].Vertices.size(), e.page.size());
        for (std::size_t k = 0; k < e.page.size(); ++k) {
            SectionOutlineVertex v;
            // The expected vertex is computed with the frame and line of the reference section, so
            // a vertex mapped through the picture or the other empty section would not match.
            zr::section::PageToWorld(e.frame, e.geometry, e.page[k].x, e.page[k].y, v.X, v.Y, v.Value);
            EXPECT_EQ(records[e.record].Vertices[k], v) << e.record << "/" << k;
        }
    }
}

TEST(SectionOutlineExport, PolygonsNeedThreeVerticesAndUseTheirFillColour)
{
    OutlinePage p;
    // The polygon layer is not listed as polylines, nor the polyline layers
    // as polygons; the two-vertex polygon is listed but not exported.
    const std::vector<SectionOutlineChoice> listed = ListSectionOutlines(p.page, SectionOutlineKind::Polygon);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].layer, p.polygons1);
    QStringList messages;
    const std::vector<SectionExportItem> records =
        GatherSectionExportItems(p.page, SectionOutlineKind::Polygon, listed, messages);
    // Too few vertices drop a polygon without a message, unlike a missing reference section.
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Name, QStringLiteral("Polygon_1"));
    // This is the first colour given to AddPolygon, the fill; the one after it was 0.
    EXPECT_EQ(records[0].Colour, 0x123456);
    EXPECT_EQ(records[0].Vertices.size(), 4u);

    // Choices naming no feature, or a feature whose value names no entry,
    // are left out silently.
    p.lines1->PolylineNames.pop_back();
    p.lines1->PolylineGroups.pop_back();
    p.lines1->PolylineColors.pop_back();
    // In turn: a feature without an entry, an index past the end, a negative index and no layer at
    // all. The good choice comes last, which shows that the bad ones are skipped and do not end
    // the run.
    const std::vector<SectionOutlineChoice> odd{{p.lines1, 1}, {p.lines1, 7}, {p.lines1, -1}, {nullptr, 0},
                                                {p.lines1, 0}};
    const std::vector<SectionExportItem> kept =
        GatherSectionExportItems(p.page, SectionOutlineKind::Polyline, odd, messages);
    // The list is the one used above and was empty then, so the skipped choices have added
    // nothing.
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Name, QStringLiteral("Section Polyline_1"));
}
