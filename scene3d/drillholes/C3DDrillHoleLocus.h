#pragma once
// Drill holes in a 3-D map: each desurveyed hole as a lit tube of twelve
// sides along its trace, a collar symbol at its top and at its bottom, the
// hole ID above the collar, the total depth below the bottom and depth ticks
// along the hole. The layer keeps its computed traces and stores them in the
// map file, so a saved map shows its holes without their tables.
//
// Two halves, as every 3-D layer: Build makes the geometry (one triangle
// mesh of prisms and tubes, the label anchors) with no GL needed, then
// uploads it as one buffer when a context can be made current. Each
// distinct label text is drawn once by the 3-D text cache and packed into a
// few alpha textures of the layer's own (made once per Build), so that
// thousands of hole IDs draw with a handful of binds. Every new mesh bumps
// a generation and Draw uploads again when GL holds an older one.
// Vertices are floats relative to the layer's minimum corner; Draw places
// that corner relative to the scene origin in double, so a hole at a UTM
// northing draws where the same hole at the origin does.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/drillholes/DrillTubeBuffer.h"
#include "scene3d/drillholes/DrillTubeGeometry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CArchive;
class ZrDataBase;

namespace zr::scene3d::drillholes {

// A label of the layer: its anchor in world coordinates, its text and the
// index of its texture in the matching texture list.
struct TraceLabel {
    double x = 0, y = 0, z = 0;
    QString Text;
    int TextureIndex = 0;
};

class C3DDrillHoleLocus : public C3DLayer {
public:
    C3DDrillHoleLocus();
    // Deletes the buffers and the label textures inside a context scope of
    // the scene.
    ~C3DDrillHoleLocus() override;

    // "3DDrillHoleLocus_1.1.0" after the layer base; 1.0.0 (points as
    // floats) is read and widened. Every count is checked against the bytes
    // left before anything is allocated; a damaged record throws the bad
    // schema exception (C3DMapReadError naming the layer) and leaves the
    // layer as it was. Writing always writes 1.1.0.
    bool Serialize(CArchive& ar) override;
    // Rebuilds the mesh and the labels, uploads the mesh when GL is at hand
    // and makes the label textures. False when the label font cannot be
    // opened: the mesh and the label lists are made, no label texture is.
    bool Build() override;
    // Returns at once at opacity 0; rebuilds when the opacity changed since
    // the last Build (or the layer was never built), uploads a stale mesh,
    // then draws the tubes and the labels.
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Desurveys the collar (and survey) table with the channel fields into
    // Traces, sets the extent over every point and builds. False with no
    // collar table or a table that lacks a chosen column (LastError says
    // why): the layer is left as it was. Holes drawn vertically for want of
    // survey stations are named in *holesWithoutSurvey.
    bool CreateTraces(ZrDataBase* collar, ZrDataBase* survey, QStringList* holesWithoutSurvey = nullptr);
    // Why the last CreateTraces failed; empty after a success.
    const QString& LastError() const { return m_lastError; }
    // Takes computed traces: Traces, the extent over every point (maxima
    // -3.4e38 and minima +3.4e38 without points: an invalid extent), Build.
    void AdoptTraces(std::vector<DrillHoleTrace>&& traces);

    // The channel fields as one record, and back.
    DrillHoleChannels Channels() const;
    void SetChannels(const DrillHoleChannels& channels);

    // The geometry of the last Build (relative to Anchor()) and its
    // generation (0: never built).
    const TubeMesh& Geometry() const { return m_mesh; }
    std::uint64_t GeometryGeneration() const { return m_generation; }
    // The generation GL holds (0: nothing uploaded).
    std::uint64_t UploadedGeneration() const { return m_buffer.Generation(); }
    // Where the vertices are relative to: the minimum corner of Extent.
    D3Point Anchor() const { return {Extent.minX, Extent.minY, Extent.minZ}; }
    // The label pictures were made at the last Build (the font opened).
    bool HasLabelTextures() const { return m_labelsReady; }
    // The alpha textures the label pictures are packed into (tests): their
    // sizes, and whether GL holds them.
    int LabelPageCount() const { return int(m_pages.size()); }
    bool LabelPagesUploaded() const;

    // The depth-tick text: "%0.2f" without trailing zeros and point (50, 12.5).
    static QString TickText(double depth);
    // The total-depth text: "%0.2fm" (150.00m).
    static QString BottomText(double depth);

    // Test seam: how Build opens the label font (null: C3DFont::Open).
    using FontOpener = std::function<bool(C3DFont& font, int pixelSize, const QString& face)>;
    static void SetFontOpenerForTest(FontOpener opener);

    // Fields, as the drill-hole dialog and the map file use them.
    QString DrillHoleDB;
    int DrillHoleID = -1, DrillHoleX = -1, DrillHoleY = -1, DrillHoleZ = -1;
    double DrillHoleZValue = 0.0;
    int DrillHoleDepth = -1;
    QString SurveyDB;
    int SurveyID = -1, SurveyExtend = -1, SurveyAzimuth = -1, SurveyDip = -1;
    DHLocusParam DHLocus_Param;
    std::vector<DrillHoleTrace> Traces;
    std::vector<TraceLabel> CollarLabels, DepthLabels, BottomLabels;
    // One entry per distinct text of the matching label list: its texture
    // (a page; 0 until GL holds it) and its place on it.
    std::vector<C3DTextTexture> CollarLabelTextures, DepthLabelTextures, BottomLabelTextures;
    // The opacity at the last Build; -1 before the first.
    float BuiltOpacity = -1.0f;

private:
    void BuildGeometry();
    void BuildLabels();
    bool MakeLabelTextures();
    bool UploadLabelPages();
    void ReleaseLabelPages();
    void DrawLabels();

    // A texture of label pictures: one byte of coverage per pixel, rows
    // bottom-up as GL reads them.
    struct LabelPage {
        int width = 0, height = 0;
        std::vector<std::uint8_t> alpha;
        unsigned texture = 0;
    };
    std::vector<LabelPage> m_pages;
    // The page of each entry of the three texture lists.
    std::vector<int> m_collarPage, m_depthPage, m_bottomPage;

    // Label indices of each list in the order of their textures, so that
    // Draw binds each texture once.
    std::vector<int> m_collarOrder, m_depthOrder, m_bottomOrder;

    TubeMesh m_mesh;
    std::uint64_t m_generation = 0;
    TubeMeshBuffer m_buffer;
    bool m_labelsReady = false;
    QString m_lastError;
};

// The layer factory's entry for code 13.
void RegisterDrillTraceLayer();

} // namespace zr::scene3d::drillholes
