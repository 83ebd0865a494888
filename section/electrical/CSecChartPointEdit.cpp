#include "section/electrical/CSecChartPointEdit.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace zr::section {

bool LogToBase(double&, double) { return false; }
void MakeTicks(double&, double&, std::vector<double>& ticks) { ticks.clear(); }
QString PointEditTickLabel(double) { return {}; }
std::vector<double> LogMinorValues(double, double, double) { return {}; }

CSecChartPointEdit::CSecChartPointEdit(QWidget* parent) : QWidget(parent) {}
CSecChartPointEdit::~CSecChartPointEdit() = default;

void CSecChartPointEdit::LoadCurve(ZrDataBase*, int, int) {}
void CSecChartPointEdit::Render() {}
void CSecChartPointEdit::InvalidateScales()
{
    m_bScaleStale = true;
    m_bBufferValid = false;
}
void CSecChartPointEdit::UpdateExtent() {}
void CSecChartPointEdit::UpdatePlotRect() {}
void CSecChartPointEdit::UpdateTransform() {}
bool CSecChartPointEdit::ValueToPixel(double, double, QPointF&) const { return false; }
QPointF CSecChartPointEdit::PixelToValue(const QPointF&) const { return {}; }
int CSecChartPointEdit::PickVertex(const QPointF&) const { return -1; }
const CSecChartPointEdit::PointCurve* CSecChartPointEdit::CurrentCurve() const { return nullptr; }
CSecChartPointEdit::PointCurve* CSecChartPointEdit::CurrentCurve() { return nullptr; }
void CSecChartPointEdit::OnLButtonDown(const QPoint&) {}
void CSecChartPointEdit::OnLButtonUp(const QPoint&) {}
void CSecChartPointEdit::OnRButtonDown(const QPoint&) {}
void CSecChartPointEdit::OnRButtonUp(const QPoint&) {}
void CSecChartPointEdit::OnMouseMove(const QPoint&) {}
bool CSecChartPointEdit::OnMouseWheel(const QPoint&, int) { return false; }
void CSecChartPointEdit::paintEvent(QPaintEvent*) {}
void CSecChartPointEdit::resizeEvent(QResizeEvent*) {}
void CSecChartPointEdit::mousePressEvent(QMouseEvent*) {}
void CSecChartPointEdit::mouseReleaseEvent(QMouseEvent*) {}
void CSecChartPointEdit::mouseMoveEvent(QMouseEvent*) {}
void CSecChartPointEdit::wheelEvent(QWheelEvent*) {}

} // namespace zr::section
