#pragma once
// The 2-D view of one plan or section layer of a geological model: the
// layer drawn into an off-screen image only when it changed; pan, drag zoom,
// one zoom per burst of wheel notches, fit, scroll bars, the status text
// and the axis-strip marks reuse that image, and rubber bands are overlays
// painted after it.
#include "platform/ui/ZrView.h"

#include <QImage>
#include <QPoint>
#include <QRect>

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

class CGeoModelDoc;

enum GeoModelNavMode { kNavNone = 0x1000, kNavPan = 0x1002, kNavDragZoom = 0x1003 };

inline constexpr int kCmdGeoResetView = 33568;
inline constexpr int kCmdGeoPan = 33569;
inline constexpr int kCmdGeoDragZoom = 33570;
inline constexpr int kCmdGeoDeleteData = 33660;

class CGeoModelView : public ZrView {
    Q_OBJECT
public:
    explicit CGeoModelView(QWidget* parent = nullptr);
    ~CGeoModelView() override;

    void SetLayer(strata::C2DGMLayer* layer) { m_layer = layer; }
    strata::C2DGMLayer* GetLayer() const { return m_layer; }
    CGeoModelDoc* GetGeoDoc() const;

    // Takes the document's model and makes the white off-screen image.
    void InitView();
    void Redraw(bool rebuild);
    void SetEditMode(int mode);
    void OnResetView();
    void ZoomToRect(const QRect& r);
    // kind 1: origin += offset; 2: scale *= factor; 3: zoom about the centre.
    void ChangeView(const QPoint& offset, double factor, int kind);

protected:
    strata::C2DGMLayer* m_layer = nullptr;
    strata::ZrGeoModelBase* m_model = nullptr;
    QImage m_image;
    bool m_rebuild = true;
    int m_editMode = 0x2000;
    int m_navMode = kNavNone;
};

class CGeoModelPlanView : public CGeoModelView {
    Q_OBJECT
public:
    explicit CGeoModelPlanView(QWidget* parent = nullptr);
};

class CGeoModelSecView : public CGeoModelView {
    Q_OBJECT
public:
    explicit CGeoModelSecView(QWidget* parent = nullptr);
};

} // namespace zr::geomodel
