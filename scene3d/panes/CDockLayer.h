#pragma once
// The contents of a 3-D window's "Layer Properties" dock: the display panel
// on top, the layer properties below, each framed by a one-pixel line.
#include <QWidget>

namespace zr::scene3d {

class C3DLayer;
class CDlgDock3DDisplay;
class CDlgDockLayer;

class CDockLayer : public QWidget {
    Q_OBJECT
public:
    explicit CDockLayer(QWidget* parent = nullptr);
    ~CDockLayer() override;

    CDlgDockLayer* LayerDialog() const { return m_layer; }
    CDlgDock3DDisplay* DisplayPanel() const { return m_display; }
    C3DLayer* ShownLayer() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDlgDock3DDisplay* m_display = nullptr;
    CDlgDockLayer* m_layer = nullptr;
};

} // namespace zr::scene3d
