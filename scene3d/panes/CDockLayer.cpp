/*
 * Stacks the display panel over the layer panel, which takes the spare height, and frames both in
 * the gaps the layout leaves around them.
 */
#include "scene3d/panes/CDockLayer.h"

#include "scene3d/panes/CDlgDock3DDisplay.h"
#include "scene3d/panes/CDlgDockLayer.h"

#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

namespace zr::scene3d {

CDockLayer::CDockLayer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LayerPropertiesPanel"));
    m_display = new CDlgDock3DDisplay(this);
    m_layer = new CDlgDockLayer(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->addWidget(m_display);
    layout->addWidget(m_layer, 1);
}

CDockLayer::~CDockLayer() = default;

C3DLayer* CDockLayer::ShownLayer() const { return m_layer->ShownLayer(); }

void CDockLayer::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // drawRect covers one pixel more than the rectangle's size, so a child over pixels 1 to 100
    // gets its lines at 0 and 101, just outside it.
    for (const QWidget* child : {static_cast<QWidget*>(m_display), static_cast<QWidget*>(m_layer)})
        painter.drawRect(child->geometry().adjusted(-1, -1, 0, 0));
}

} // namespace zr::scene3d
