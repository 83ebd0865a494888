// What the sounding-chart forms share.
#include "section/electrical/SoundingChartForm.h"

#include "platform/ui/ZrColorButton.h"
#include "section/electrical/SectionCurveFormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QWidget>

namespace zr::section {

SoundingChartForm::SoundingChartForm(QWidget* parent) : CZoralDialogEx(parent) {}

SoundingChartForm::~SoundingChartForm() = default;

// Call this once, after the form has made the nine controls used here: connecting a null sender
// only logs a warning, and a second call would run each handler twice per action. The lambdas call
// virtual functions, so the derived form's own line, axis, unit and log handlers run.
void SoundingChartForm::ConnectSharedHandlers()
{
    // `activated` and `clicked` report only the user's actions, so a handler may change a list or
    // a check box from code without triggering itself.
    connect(m_lineList, &QComboBox::activated, this, [this] { OnSelchangeLine(); });
    connect(m_xList, &QComboBox::activated, this, [this] { OnSelchangeXAxis(); });
    connect(m_yList, &QComboBox::activated, this, [this] { OnSelchangeYAxis(); });
    connect(m_xUnit, &QPushButton::clicked, this, [this] { OnXArrayUnit(); });
    connect(m_yUnit, &QPushButton::clicked, this, [this] { OnYArrayUnit(); });
    connect(m_xLog, &QCheckBox::clicked, this, [this] { OnXLog(); });
    connect(m_yLog, &QCheckBox::clicked, this, [this] { OnYLog(); });
    connect(m_curveColor, &QPushButton::clicked, this, [this] { OnCurveColor(); });
    connect(m_pointColor, &QPushButton::clicked, this, [this] { OnPointColor(); });
}

void SoundingChartForm::OnCurveColor() { PickPlainColor(m_clrCurve, m_curveColor, this); }

void SoundingChartForm::OnPointColor() { PickPlainColor(m_clrPoint, m_pointColor, this); }

} // namespace zr::section
