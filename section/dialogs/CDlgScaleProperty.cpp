/*
 * Collects a plan view, a unit, a style and a number of decimals, and has SetSectionScaleBar
 * create or change a scale bar from them. OnInitDialog fills the lists from m_pSecMap and then
 * selects the values of m_pGroup if there is one, so both must be set before it is called. Each
 * later style change redraws the preview. On OK the inputs are checked, a marked range is turned
 * into a position, and m_pGroup receives the resulting bar.
 */
#include "section/dialogs/CDlgScaleProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/geodesy/CUnitList.h"
#include "map/items/CMapScaleBar.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionSurroundItems.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSize>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using zr::items::CMapScaleBar;

namespace zr::section {

namespace {

// In logical pixels; OnScaleStyleChange converts it to device pixels.
const QSize kPreviewSize(320, 90);

} // namespace

CDlgScaleProperty::CDlgScaleProperty(int mode, QWidget* parent) : SectionSurroundDialog(mode, parent)
{
    setWindowTitle(Tr("Draw Scale Bar", "绘制比例尺"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SynthesisMapFolder\\DrawScaleBar.htm"));

    m_view = new QComboBox(this);
    SetControlId(m_view, kViewList);
    m_view->setMinimumWidth(200);
    m_view->setToolTip(Tr("The plan map whose scale the bar shows", "比例尺所表示比例的平面图"));
    m_unit = new QComboBox(this);
    SetControlId(m_unit, kUnitList);
    m_style = new QComboBox(this);
    SetControlId(m_style, kStyleList);
    m_decimals = new QLineEdit(this);
    SetControlId(m_decimals, kDecimalsEdit);
    m_preview = new QLabel(this);
    SetControlId(m_preview, kPreview);
    m_preview->setFixedSize(kPreviewSize);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_reason = new QLabel(this);
    m_reason->setWordWrap(true);
    m_reason->hide();

    auto* form = new QFormLayout;
    form->addRow(Tr("Reference View", "参考视图"), m_view);
    form->addRow(Tr("Scale Unit", "比例尺单位"), m_unit);
    form->addRow(Tr("Scale Bar Style", "比例尺样式"), m_style);
    form->addRow(Tr("Style Preview", "样式预览"), m_preview);
    form->addRow(Tr("Decimal Places", "小数位数"), m_decimals);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the scale bar on the map", "在图上绘制比例尺"));
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_reason);
    layout->addWidget(buttons);

    // Unlike activated, currentIndexChanged also fires when code changes the selection, which is
    // why OnInitDialog blocks the signals of this list.
    connect(m_style, &QComboBox::currentIndexChanged, this, [this](int) { OnScaleStyleChange(); });
}

CDlgScaleProperty::~CDlgScaleProperty() = default;

void CDlgScaleProperty::OnInitDialog()
{
    // Clearing, filling and selecting would each redraw the preview. The signals stay blocked
    // until the function returns, and one explicit call at the end draws it.
    const QSignalBlocker blockStyle(m_style);
    m_view->clear();
    m_unit->clear();
    m_style->clear();
    m_decimals->setText(QStringLiteral("1"));
    if (m_pSecMap) {
        std::vector<int> ids;
        m_pSecMap->CollectViewTree(-1, ids);
        for (int id : ids) {
            const zr::model::ParentName* v = m_pSecMap->GetViewById(id);
            // Skips ids that give no view, views that are not plan views, and ids already listed,
            // so each plan view appears once.
            if (v && v->nKind == zr::model::kViewKindPlan && m_view->findData(id) < 0)
                m_view->addItem(v->strName, id);
        }
        const CUnitList units;
        // Length units go in before the angle units, so the default entry 0 is a length unit
        // whenever there is one.
        for (const ZrUnit& u : units.lengthUnits())
            m_unit->addItem(u.name);
        for (const ZrUnit& u : units.angleUnits())
            m_unit->addItem(u.name);
        m_unit->setCurrentIndex(m_unit->count() > 0 ? 0 : -1);
        m_style->addItems(CMapScaleBar::StyleNames());
        m_style->setCurrentIndex(0);
        m_view->setCurrentIndex(m_view->count() > 0 ? 0 : -1);
    }
    if (m_pGroup) {
        // Case matters here: names that differ only in case count as different units. A text not
        // found leaves the default unit selected.
        const int unit = m_unit->findText(m_pGroup->GetUnitText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (unit >= 0)
            m_unit->setCurrentIndex(unit);
        // By id: two plan views may share a name under different parents.
        const int view = m_pGroup->RefViewId == -1 ? -1 : m_view->findData(m_pGroup->RefViewId);
        // With no reference view, or one that is no longer listed, the first plan view stays
        // selected.
        if (view >= 0)
            m_view->setCurrentIndex(view);
        if (m_pGroup->BarStyle >= 0 && m_pGroup->BarStyle < m_style->count())
            m_style->setCurrentIndex(m_pGroup->BarStyle);
        m_decimals->setText(QString::number(m_pGroup->Decimals));
    }
    // A scale bar shows the scale of a plan view: without one there is
    // nothing to confirm.
    const bool usable = m_view->count() > 0;
    m_reason->setText(usable ? QString()
                             : Tr("The map has no plan view: a scale bar shows the scale of a plan view.",
                                  "图中没有平面图视图：比例尺表示平面图视图的比例。"));
    m_reason->setVisible(!usable);
    if (m_ok)
        m_ok->setEnabled(usable);
    OnScaleStyleChange();
}

void CDlgScaleProperty::OnScaleStyleChange()
{
    // Drawn at the screen's pixel density so that the thin lines stay crisp.
    const qreal ratio = std::max<qreal>(1.0, m_preview->devicePixelRatioF());
    const QSize pixels(static_cast<int>(std::lround(m_preview->width() * ratio)),
                       static_cast<int>(std::lround(m_preview->height() * ratio)));
    m_previewImage = CMapScaleBar::StylePreview(m_style->currentIndex(), pixels);
    QPixmap pixmap = QPixmap::fromImage(m_previewImage);
    // Tells Qt that the pixmap is dense, so it is laid out at 320 x 90 again. Without this it
    // would be too large for the label.
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setPixmap(pixmap);
}

bool CDlgScaleProperty::OnBnClickedOk()
{
    // Repeats the condition that disables the OK button, since this method can also be called
    // directly.
    if (!m_pSecMap || m_view->count() == 0)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_unit, kTextNotEmpty, true);
    AddCheckComboBox(m_view, kTextNotEmpty, true);
    AddCheckComboBox(m_style, kTextNotEmpty, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    if (!CheckControlSet())
        return false;
    int decimals = 1;
    zr::ParseInt(m_decimals->text().trimmed(), decimals);
    const int viewId = m_view->currentData().toInt();
    std::optional<PageRange> range;
    // A true result may still leave the range empty, and then no position is passed on. False
    // keeps the dialog open.
    if (!MarkedRange(range))
        return false;
    std::optional<zr::model::D2DPoint> at;
    // The anchor is the corner with the smallest X and the largest Y: a range of X 10 to 50 and Y
    // 20 to 30 gives (10, 30).
    if (range)
        at = zr::model::D2DPoint(range->xMin, range->yMax);
    // Only edit mode passes an existing bar on; in other modes m_pGroup is ignored here. Edit mode
    // without a bar closes the dialog with nothing done.
    CMapScaleBar* edited = m_nMode == kModeEdit ? m_pGroup : nullptr;
    if (m_nMode == kModeEdit && !edited)
        return true;
    // An item or view that went meanwhile: the dialog closes with nothing
    // changed.
    m_pGroup = SetSectionScaleBar(*m_pSecMap, m_pDoc, edited, viewId, at, m_unit->currentText(),
                                  std::max(0, m_style->currentIndex()), decimals);
    if (m_pGroup)
        Finish();
    return true;
}

} // namespace zr::section
