#pragma once
// The 3-D view of a model window: the model's interfaces, block and planes
// under a camera fitted to the box, a frame box with ticks and labels, and
// orientation axes; rotate with a flung spin, pan, wheel zoom, keys and a
// context menu. Without OpenGL the view is a panel that says so.
#include <QWidget>

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

class CGeoModelDoc;

class CGeoModel3DView : public QWidget {
    Q_OBJECT
public:
    explicit CGeoModel3DView(CGeoModelDoc* doc, QWidget* parent = nullptr);
    ~CGeoModel3DView() override;

    CGeoModelDoc* GetDocument() const { return m_doc; }
    // Camera refit to the box and the display scales; repaint.
    void FitAndResize();
    void StopRotation();
    bool IsSpinning() const;
    // Repaint (the model or its display settings changed).
    void Redraw();

protected:
    CGeoModelDoc* m_doc;
};

} // namespace zr::geomodel
