#pragma once
// A 2-D layer of a geological model: a plan (a horizontal plane at an
// elevation over the box; x right, y up) or a section (a vertical plane
// along a polyline of plan points from the box's bottom to its top;
// chainage right, z up). It keeps its mapping to client pixels, its drawing
// objects (pictures, grids, vector files), and per stratum (or fault) the
// feature lines and occurrences measured on it; it draws itself with
// QPainter onto the view's off-screen image.
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/GMLayerHitIndex.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

class CArchive;
class QPainter;
class QStandardItem;

namespace zr::model {
class CBaseGroup;
}

namespace zr::strata {

class ZrGeoModelBase;

inline constexpr int kLayerPlan = 0;
inline constexpr int kLayerSection = 1;

// A drawing object of a layer; groups as in the model tree.
inline constexpr int kObjectPicture = 1; // an image placed by georeferencing or corners
inline constexpr int kObjectGrid = 2;    // a grid file
inline constexpr int kObjectVector = 3;  // a vector file (OGR or MapGIS text)

struct GMDrawObject {
    int group = kObjectPicture;
    QString name;
    QString path; // absolute
    bool visible = true;
    // Pictures without georeferencing: model coordinates of the lower-left
    // and upper-right corners (plan x/y; section chainage/z).
    bool hasCorners = false;
    double left = 0, bottom = 0, right = 0, top = 0;
    double opacity = 1.0;
};

// What one stratum (or fault) has on a layer.
struct GMStrataData {
    std::vector<std::vector<Point3d>> featureLines; // a formation boundary is one line
    std::vector<GMPoint5d> occurrences;
    // Hidden data is neither drawn nor hit nor selected; it is measured
    // data all the same, so the compute still takes it.
    bool hideFeatures = false;
    bool hideOccurrences = false;
    // The stratum's item in the model tree: shown (hides both kinds of
    // points, as above) and expanded.
    bool visible = true;
    bool expanded = false;
};

// True when `path` is a plain-text export of the "WMAP" vector format (read
// by the text reader); every other vector file goes to the vector importer.
// The import dialog and the layer's drawing decide by this one rule.
bool GmIsMapGisText(const QString& path);

class C2DGMLayer {
public:
    C2DGMLayer(ZrGeoModelBase& model, int kind);
    virtual ~C2DGMLayer();

    int kind = kLayerPlan;
    QString name;
    int id = 0;                     // unique in the model, never reused
    QStandardItem* treeItem = nullptr; // the layer's item in the bound tree, or null
    double scale = 1.0;             // client pixels per model unit
    // The scales a layer keeps, loads and stores: outside them the rulers
    // and the mapping lose every digit.
    static constexpr double kMinScale = 1e-12, kMaxScale = 1e12;
    static bool UsableScale(double s) { return s >= kMinScale && s <= kMaxScale; }
    QPoint origin;                  // client pixel of model (0, 0) of the layer's plane
    QRect horzAxisStrip, vertAxisStrip; // where DrawAxis puts the rulers

    // Plan: elevation. Section: the trace (plan points, x/y).
    double elevation = 0;
    std::vector<QPointF> trace;

    std::vector<GMDrawObject> objects;
    std::map<QString, GMStrataData> strataData; // key: stratum or fault name

    // What the model tree shows of the layer: its item expanded; the folders
    // of the object groups expanded (index group - 1); the strata-data
    // folder shown (hiding it hides every stratum's points, as a stratum's
    // own flag does) and expanded.
    bool expanded = true;
    bool groupExpanded[3] = {false, false, false};
    bool strataVisible = true;
    bool strataExpanded = true;

    // Line display: symbol size (pixels), line width.
    double symbolSize = 6;
    double lineWidth = 1.5;

    ZrGeoModelBase& Model() const { return *m_model; }

    // ---- mapping ----
    // The client rectangle the layer's content (the box on this plane)
    // covers at the current scale and origin.
    virtual QRect GetClientExtent() const;
    virtual QPoint ModelToClient(const Point3d& p) const;
    virtual QPointF ModelToClientF(const Point3d& p) const;
    // z is kGeoNullZ where the layer has no elevation (a plan off the
    // topography); sections give x/y on the trace and z.
    virtual Point3d ClientToModel(const QPoint& p) const;
    // The layer's plane coordinates (plan: x, y; section: chainage, z) of a
    // model point, and back.
    QPointF ToPlane(const Point3d& p) const;
    Point3d FromPlane(const QPointF& planePoint) const;
    // Plan: the height the plan shows the geology at, its elevation or just
    // under the ground where the ground lies below it (a plan over the
    // surface is a geological map).
    double PlanSampleZ(double x, double y) const;
    // Section: chainage along the trace of a plan point projected onto it.
    double ChainageOf(double x, double y) const;
    // Direction and inclination of the plane at a client point (degrees), as
    // the dip dialogs need them.
    virtual double GetDirectionAngle(const QPoint& p) const;
    virtual double GetInclinationAngle(const QPoint& p) const;
    // Distance in client pixels from `p` to the trace of `section` drawn on
    // this plan; a large number when not a plan or not a section.
    double PointToXYPixelDistance(const QPoint& p, const C2DGMLayer& section) const;

    // Scale and origin that show the layer's whole plane (plan: the box;
    // section: the trace from the box's bottom to its top) centred in
    // `client` with a 40-pixel margin (an invalid or empty client: 800 x
    // 600).
    void FitToClient(const QRect& client);

    // ---- drawing ----
    // Everything the layer shows: objects, the computed lithology of the
    // plane (or "not computed"), section traces on plans, feature lines and
    // occurrences in their stratum's colours.
    virtual void Draw(QPainter& painter);
    // Axes and rulers along the client rectangle; sets the axis strips.
    virtual void DrawAxis(QPainter& painter, const QRect& client);
    // Drops cached drawings (objects reread, lithology raster redone).
    void InvalidateCaches();
    // Drawing objects that could not be read since the last call, one
    // message each naming the file (each object is reported once until the
    // caches are dropped). The view shows them after a paint.
    QStringList TakeDrawProblems();
    // Length of a section's trace (0 for plans).
    double TraceLength() const;

    void Serialize(CArchive& ar);

    // ---- editing ----
    // Hit tests take client pixels and fill the selections (cleared first)
    // in data order: strata by name, lines and points in order, then the
    // occurrences. True when anything was found.
    // The feature point or occurrence nearest to `p` within 5 pixels (ties:
    // the first in data order).
    bool FindSinglePoint(const QPoint& p, std::vector<SingleFeature>& features,
                         std::vector<SingleOccurrence>& occurrences) const;
    // Every point of the feature line with a segment (or, for a line of one
    // point, its point) within 3 pixels of `p`; the nearest line wins.
    bool FindMultiFeaturePoint(const QPoint& p, std::vector<SingleFeature>& features) const;
    // Everything inside the rectangle with the corners `a` and `b` (model
    // coordinates; the boundary counts as inside).
    bool FindMultiPoint(const Point3d& a, const Point3d& b, std::vector<SingleFeature>& features,
                        std::vector<SingleOccurrence>& occurrences) const;
    // Everything inside the polygon (model coordinates; the ring closes
    // itself; boundary inside, even-odd rule; fewer than 3 vertices hold
    // nothing).
    bool FindMultiPoint(const std::vector<Point3d>& polygon, std::vector<SingleFeature>& features,
                        std::vector<SingleOccurrence>& occurrences) const;
    // True when `p` lies within 5 pixels of one of the selected points.
    bool CheckMovePoint(const QPoint& p, const std::vector<SingleFeature>& features,
                        const std::vector<SingleOccurrence>& occurrences) const;
    // Moves the selected points by a client offset (each point once, however
    // often it is listed; entries that name no point, or a point hidden now,
    // are passed over). On a
    // plan the moved points take the ground's height where there is one; on
    // a section they stay on the plane. With `refreshTree` the layer's
    // branch of the model tree is refreshed. True when a point moved.
    bool MovePoint(const QPoint& offset, const std::vector<SingleFeature>& features,
                   const std::vector<SingleOccurrence>& occurrences, bool refreshTree);
    // Deletes the selected points (hidden ones stay); lines left empty go
    // too. True when anything was deleted.
    bool DeletePoint(const std::vector<SingleFeature>& features, const std::vector<SingleOccurrence>& occurrences,
                     bool refreshTree);
    // The stratum's shown feature points or occurrences on this layer.
    bool FindStrataFeature(const QString& stratum, std::vector<SingleFeature>& features) const;
    bool FindStrataOccurrence(const QString& stratum, std::vector<SingleOccurrence>& occurrences) const;
    // Whether the layer hides all its feature points or occurrences.
    bool IsHideFeature() const { return m_hideFeatures; }
    void HideFeature(bool hide);
    bool IsHideOccurrence() const { return m_hideOccurrences; }
    void HideOccurrence(bool hide);
    // The dip direction and dip (degrees) of an occurrence drawn from `from`
    // towards `to`. Plan: the azimuth of the drawn line clockwise from north
    // (the caller turns it into a dip direction), dip 0. Section: the
    // trace's azimuth at `from` when the line falls along the chainage,
    // else the opposite; the dip is the line's angle below the horizontal.
    double GetDirectionAngle(const Point3d& from, const Point3d& to) const;
    double GetInclinationAngle(const Point3d& from, const Point3d& to) const;
    // After strataData was changed from outside: drops the hit index and
    // marks the model's inputs changed.
    void DataChanged();
    // Whether a stratum's feature points or occurrences are shown: neither
    // the layer, nor its strata-data folder, nor the stratum, nor the points'
    // own flag hides them.
    bool FeaturesShown(const GMStrataData& data) const;
    bool OccurrencesShown(const GMStrataData& data) const;
    // Whether an entry names a point that exists and is shown.
    bool ShownFeatureAt(const SingleFeature& f) const;
    bool ShownOccurrenceAt(const SingleOccurrence& o) const;
    // After a display flag changed (an object, a folder or strata data shown
    // or hidden): the hit index is rebuilt and the display generation bumped;
    // the data and the model's result stay. Views that cache the layer's
    // drawing key on the generation.
    void DisplayChanged();
    quint64 DisplayGeneration() const { return m_displayGeneration; }

protected:
    ZrGeoModelBase* m_model;
    struct Caches;
    std::unique_ptr<Caches> m_caches;

private:
    friend class ZrGeoModelBase; // reads the hide flags from the model file
    struct HitCache;
    const GMLayerHitIndex& hitIndex() const;
    double traceAzimuthAt(double x, double y) const;
    mutable std::unique_ptr<HitCache> m_hit;
    quint64 m_dataGeneration = 0;
    quint64 m_displayGeneration = 0;
    bool m_hideFeatures = false;
    bool m_hideOccurrences = false;

    Caches& caches();
    void drawObjects(QPainter& painter);
    void drawLithology(QPainter& painter, const QRect& target);
    void drawFeatures(QPainter& painter, model::CBaseGroup& features, double opacity);
    void drawSectionTraces(QPainter& painter);
    void drawStrataData(QPainter& painter);
};

} // namespace zr::strata
