/*
 * Lets the user set the style and azimuth of a north arrow, then places a new arrow or changes an
 * existing one. OnInitDialog loads defaults and, when m_pGroup is set, that item's values over
 * them. OnBnClickedOk validates the input, gets the rectangle through the base class and passes
 * everything to SetSectionNorthArrow, where a null item means a new arrow.
 */
#include "section/dialogs/CDlgNorthArrowProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/items/CNorthArrow.h"
#include "map/model/Geometry.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionSurroundItems.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <QVBoxLayout>

#include <optional>

namespace zr::section {

CDlgNorthArrowProperty::CDlgNorthArrowProperty(int mode, QWidget* parent) : SectionSurroundDialog(mode, parent)
{
    setWindowTitle(Tr("North Arrow Properties", "指北针属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SynthesisMapFolder\\DrawNorthArrow.htm"));

    m_azimuth = new QLineEdit(this);
    SetControlId(m_azimuth, kAzimuthEdit);
    m_azimuth->setToolTip(Tr("Degrees clockwise from the top of the sheet", "相对图纸上方顺时针的度数"));
    m_style = new QComboBox(this);
    SetControlId(m_style, kStyleList);
    m_style->setMinimumWidth(180);

    auto* form = new QFormLayout;
    form->addRow(Tr("North Arrow Azimuth", "指北针方位角"), m_azimuth);
    form->addRow(Tr("North Arrow Style", "指北针样式"), m_style);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Draw the north arrow on the map", "在图上绘制指北针")));
}

CDlgNorthArrowProperty::~CDlgNorthArrowProperty() = default;

void CDlgNorthArrowProperty::OnInitDialog()
{
    // Keeps the list from signalling while it is cleared and refilled; signals resume when the
    // function returns.
    const QSignalBlocker block(m_style);
    m_style->clear();
    m_style->addItems(zr::items::CNorthArrow::StyleNames());
    m_style->setCurrentIndex(zr::items::CNorthArrow::kArrow);
    m_azimuth->setText(QStringLiteral("0"));
    if (m_pGroup) {
        // A stored style outside the list, such as -1 or the list's own count, leaves the default
        // arrow style chosen.
        if (m_pGroup->ArrowStyle >= 0 && m_pGroup->ArrowStyle < m_style->count())
            m_style->setCurrentIndex(m_pGroup->ArrowStyle);
        m_azimuth->setText(zr::FormatTrimmed(m_pGroup->Azimuth(), 4));
    }
}

bool CDlgNorthArrowProperty::OnBnClickedOk()
{
    ClearCheckSet();
    // Only the style is checked here, as an empty azimuth is allowed; AngleForAzimuth judges that
    // text below.
    AddCheckComboBox(m_style, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_pSecMap)
        return false;
    double angle = 0.0;
    if (!zr::items::CNorthArrow::AngleForAzimuth(m_azimuth->text(), angle)) {
        zr::ZrMessageBox::Warning(Tr("Please enter a valid north arrow azimuth!", "请输入有效的指北针方位角！"),
                                  QStringLiteral("Tip!"), this);
        m_azimuth->setFocus();
        return false;
    }
    std::optional<zr::model::D2DBox> rect;
    if (!MarkedRectangle(rect))
        return false;
    // An item counts only in edit mode; when placing, a leftover m_pGroup is ignored so that it is
    // not changed by mistake.
    zr::items::CNorthArrow* edited = m_nMode == kModeEdit ? m_pGroup : nullptr;
    // Going on with a null item in edit mode would place a new arrow, so the dialog closes
    // instead.
    if (m_nMode == kModeEdit && !edited)
        return true;
    // An item that went meanwhile: the dialog closes with nothing changed.
    m_pGroup = SetSectionNorthArrow(*m_pSecMap, m_pDoc, edited, rect, angle, m_style->currentIndex());
    // Finish runs only when an arrow was placed or changed; a null result still closes the dialog.
    if (m_pGroup)
        Finish();
    return true;
}

} // namespace zr::section
