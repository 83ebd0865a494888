// What the sounding-chart forms share.
#include "section/electrical/SoundingChartForm.h"

#include "platform/ui/ZrColorButton.h"
#include "section/electrical/SectionCurveFormParts.h"

#include <QWidget>

namespace zr::section {

SoundingChartForm::SoundingChartForm(QWidget* parent) : CZoralDialogEx(parent) {}

SoundingChartForm::~SoundingChartForm() = default;

void SoundingChartForm::OnCurveColor() { PickPlainColor(m_clrCurve, m_curveColor, this); }

void SoundingChartForm::OnPointColor() { PickPlainColor(m_clrPoint, m_pointColor, this); }

} // namespace zr::section
