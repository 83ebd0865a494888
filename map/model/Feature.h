#pragma once
// The four kinds of vector feature a map group holds: point symbols, curves,
// polygons and one-line annotations, with their archive records, geometric
// editing and renderers. Coordinates are in the feature's own unit: page
// centimetres (y down) when the page-units flag is set, map units (y up)
// otherwise. Sizes and widths are millimetres; colours 0x00BBGGRR with
// kNoColor and above meaning "not drawn".
#include "Geometry.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CArchive;
class QPainter;

namespace zr::model {

class MapDrawContext;

enum FeatureType : int { kFeatureNone = 0, kFeaturePoint = 1, kFeatureCurve = 2, kFeaturePolygon = 3, kFeatureAnnote = 4 };

// Archive versions of the feature records: the group record passes the
// version of the tag it read. Below kFeatureVersionCurrent only the legacy
// layout is read; the m of has-Z data is read from kFeatureVersionWithM on.
inline constexpr int kFeatureVersionCurrent = 20000;
inline constexpr int kFeatureVersionWithM = 20001;

// The font record of an annotation, as the stored files know it. Only the
// escapement, face, italic, underline and weight are archived; the height is
// set from the annotation's size whenever it is drawn or measured.
struct ZrLogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;  // rotation in tenths of a degree
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 1;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 1;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    QString faceName = QStringLiteral("Arial"); // at most kMaxFaceNameLength characters
    static constexpr int kMaxFaceNameLength = 31;
};

class FEATURE {
public:
    virtual ~FEATURE() = default;

    int type = kFeatureNone;
    bool pageUnits = false; // set from the owning group's coordinate kind when drawn
    bool hasZ = false;

    // Deep copy of the same kind.
    virtual std::unique_ptr<FEATURE> Clone() const = 0;

    // Current layout when version >= kFeatureVersionCurrent, legacy below
    // (read only). Storing always writes the current layout. Loading checks
    // every count against the bytes left before allocating and throws
    // CArchiveException on a damaged record (badSchema also for a type code
    // of another kind); a record that fails leaves the feature as it was.
    virtual void SerializeVersion(CArchive& ar, int version);

    virtual void Offset(double dx, double dy) = 0;
    // factor points at one double; handle 0..7 clockwise from the top edge.
    // The reference is the cached box as it stands; while that box is empty
    // no position moves (an annotation still scales its size).
    virtual void Scale(const double* factor, int handle) = 0;
    // The feature's cached box, refreshed first by the kinds whose box is exact.
    virtual D2DBox* GetBoundRect() { return nullptr; }

    void ResetBoundRect() { m_box.SetEmpty(); }
    void SetBoundRect(const D2DBox& box) { m_box = box; }
    const D2DBox& CachedBoundRect() const { return m_box; }

protected:
    FEATURE() = default;
    FEATURE(const FEATURE&) = default;
    FEATURE& operator=(const FEATURE&) = default;
    void Copy(const FEATURE& other) { type = other.type; pageUnits = other.pageUnits; hasZ = other.hasZ; m_box = other.m_box; }
    D2DBox m_box;
};

class D2PointFeature final : public FEATURE {
public:
    D2PointFeature();
    D2PointFeature(const D2PointFeature& other);
    D2PointFeature& operator=(const D2PointFeature& other);
    std::unique_ptr<FEATURE> Clone() const override;

    // Symbol plots and charts with a symbol at every vertex make points by
    // the ten thousand: they come from a pool of fixed-size slots (see
    // SlotPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    double x = 0, y = 0, z = 0, m = 0;
    int symbolCode = -1;
    float size = 5.0f;
    float halfSize = 0.0f;
    float symbolScale = 1.0f;
    float angle = 0.0f; // radians
    std::int32_t fillColor = 0xFFFFFF;
    std::int32_t lineColor = 0;
    float lineWidthRatio = 0.2f;

    void SetPoint(double px, double py) { x = px; y = py; }
    void SerializeVersion(CArchive& ar, int version) override;
    void Offset(double dx, double dy) override;
    void Scale(const double* factor, int handle) override;
    D2DBox* GetBoundRect() override;

    // Crisp (no antialiasing): built-in figures -1..-15; other codes draw
    // nothing and return true.
    bool DrawGdi(QPainter* dc, MapDrawContext* ctx);
    // Antialiased, opacity 0..255 as alpha: figures below 0, special symbols
    // from 0. Without a context x and y are device pixels.
    bool DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity);
};

class D2CurveFeature final : public FEATURE {
public:
    D2CurveFeature();
    D2CurveFeature(const D2CurveFeature& other);
    D2CurveFeature& operator=(const D2CurveFeature& other);
    std::unique_ptr<FEATURE> Clone() const override;

    // Curve plots and legends make a curve per sounding or entry: they come
    // from a pool of fixed-size slots (see SlotPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    std::vector<std::unique_ptr<D2Polyline>> parts;
    int lineType = -1;
    double lineWidth = 0.05;
    std::int32_t color = 0;
    double decorationScale = 0.1;
    double dashUnit = 3.0;
    double symbolSpacing = 100.0;
    double symbolLength = 13.0;
    double symbolInternalSpacing = 25.0;
    double value = 0.0;
    float tension = 0.0f; // not archived

    // Style fields and base part only; the parts stay.
    void CopyAttributes(const D2CurveFeature& other);
    // Ignores null; takes the curve's has-Z flag; the box is not touched.
    void AddPart(std::unique_ptr<D2Polyline> part);
    D2Polyline* GetPart(int index) const;
    int GetPartCount() const { return static_cast<int>(parts.size()); }

    void SerializeVersion(CArchive& ar, int version) override;
    void Offset(double dx, double dy) override;
    void Scale(const double* factor, int handle) override;
    D2DBox* GetBoundRect() override;

    D2DPoint* GetVertex(const int& part, const int& vertex) const;
    // Null, or a part or index outside the existing vertices: nothing
    // happens and the vertex is freed. A has-Z vertex keeps its z and m.
    void InsertVertex(std::unique_ptr<D2DPoint> vertex, const int& part, const int& index);
    void InsertVertex(std::unique_ptr<D2DPointZM> vertex, const int& part, const int& index);
    void DeleteVertex(const int& part, const int& index);
    int GetVertexCount() const;
    D2DPoint* FindNearestVertex(double x, double y, const double& tolerance, int& part, int& vertex) const;
    bool FindNearestSegment(const D2DPoint& p, double& distance, int& part, int& segment) const;

    // Curves have one (antialiased) renderer; the crisp group renderer uses it too.
    bool DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity);
};

class D2PolygonFeature final : public FEATURE {
public:
    D2PolygonFeature();
    D2PolygonFeature(const D2PolygonFeature& other);
    D2PolygonFeature& operator=(const D2PolygonFeature& other);
    std::unique_ptr<FEATURE> Clone() const override;

    // Resistivity-depth sections and filled grids make polygons by the
    // million: they come from a pool of fixed-size slots (see SlotPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    std::vector<std::unique_ptr<D2Polyline>> rings;
    int fillStyle = -1; // -1 solid, -2 ellipse, 0.. patterns
    std::int32_t fillColor = 0xFFFFFF;
    std::int32_t lineColor = 0;
    double lineWidth = 0.01;
    std::int32_t borderColor = 0;
    int borderStyle = 0;
    double value = -1.0;

    void CopyAttributes(const D2PolygonFeature& other);
    // Ignores null; takes the polygon's has-Z flag and grows the box.
    void AddPart(std::unique_ptr<D2Polyline> ring);
    D2Polyline* GetPart(int index) const;
    int GetPartCount() const { return static_cast<int>(rings.size()); }
    void SetFillStyle(int style);
    void MarkEllipse() { fillStyle = -2; }

    void SerializeVersion(CArchive& ar, int version) override;
    void Offset(double dx, double dy) override;
    void Scale(const double* factor, int handle) override;
    D2DBox* GetBoundRect() override;

    D2DPoint* GetVertex(const int& part, const int& vertex) const;
    // Null, or a part or index outside the existing vertices: nothing
    // happens and the vertex is freed. A has-Z vertex keeps its z and m.
    void InsertVertex(std::unique_ptr<D2DPoint> vertex, const int& part, const int& index);
    void InsertVertex(std::unique_ptr<D2DPointZM> vertex, const int& part, const int& index);
    void DeleteVertex(const int& part, const int& index);
    int GetVertexCount() const;
    D2DPoint* FindNearestVertex(double x, double y, const double& tolerance, int& part, int& vertex) const;
    bool FindNearestSegment(const D2DPoint& p, double& distance, int& part, int& segment) const;
    // Signed: clockwise rings in a y-up system count positive.
    double GetArea() const;

    bool DrawGdi(QPainter* dc, MapDrawContext* ctx);
    bool DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity);
};

class D2AnnoteFeature final : public FEATURE {
public:
    D2AnnoteFeature();
    D2AnnoteFeature(const D2AnnoteFeature& other);
    D2AnnoteFeature& operator=(const D2AnnoteFeature& other);
    std::unique_ptr<FEATURE> Clone() const override;

    // Postings make and free annotations by the million: they come from a
    // pool of fixed-size slots (see SlotPool.h) rather than one heap block each.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    double x = 0, y = 0, z = 0, m = 0;
    std::int32_t color = 0;
    ZrLogFont font;
    double size = 2.5;   // text height, millimetres
    int anchor = 7;      // 0..14
    double offsetX = 0;  // millimetres, y down
    double offsetY = 0;

    QString GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    void SetText(QString&& text) { m_text = std::move(text); }
    QString GetFaceName() const { return font.faceName; }
    // Keeps at most ZrLogFont::kMaxFaceNameLength characters, never half of
    // a character outside the basic plane. The reader cuts stored faces so.
    void SetFaceName(const QString& face);

    void SerializeVersion(CArchive& ar, int version) override;
    void Offset(double dx, double dy) override;
    void Scale(const double* factor, int handle) override;
    D2DBox* GetBoundRect() override;

    // Both store the drawn text box as the feature's box. DrawGdi returns
    // false when the text would be less than one pixel high.
    bool DrawGdi(QPainter* dc, MapDrawContext* ctx);
    bool DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity);
    // Applies the anchor code: box receives the text's top-left, anchor and
    // size may be adjusted.
    void ComputeTextBox(int box[2], int anchorPoint[2], QSize& size) const;
    // The text box in the feature's unit, measured without drawing.
    D2DBox GetTextExtent(double scale) const;
    // GetTextExtent(scale) of each annotation (null ones skipped), stored as
    // its box. The font is set up once for each run of annotations in an
    // equal font, so labels by the thousand cost one font look-up, not one
    // each.
    static void StoreTextExtents(D2AnnoteFeature* const* annotes, std::size_t count, double scale);
    // The screen resolution text is measured at (logical pixels per
    // millimetre), read on the user-interface thread; with it, the extents
    // may be stored from any thread.
    struct TextScreen {
        double pixelsPerMmX = 96.0 / 25.4;
        double pixelsPerMmY = 96.0 / 25.4;
        static TextScreen Current();
    };
    static void StoreTextExtents(const TextScreen& screen, D2AnnoteFeature* const* annotes, std::size_t count,
                                 double scale);

private:
    // Draws the text `px` pixels high in `paint` (unless the feature has no colour) and stores
    // the drawn box unless `keepBox`; both drawing paths share it.
    void DrawAnnoteText(QPainter* p, MapDrawContext* ctx, int px, bool smooth, const QColor& paint, bool keepBox);

    QString m_text;
};

// Appends the next record of a curve (featureType kFeatureCurve) or polygon
// (kFeaturePolygon) stored in the current layout (version at least
// kFeatureVersionCurrent) to out, byte for byte, making the checks reading it
// would make before allocating and throwing as reading would. A loader may
// then read the copied records from memory on other threads.
void CopyShapeRecord(CArchive& ar, int featureType, int version, QByteArray& out);

} // namespace zr::model
