/*
 * Lets the user pick a section view and type the ratio of its vertical to its horizontal scale,
 * then resizes that view on the page. The dialog part only fills the list, shows the current ratio
 * and turns the outcome into a message; the free functions below it find the frames and do the
 * work, so they can be called without a dialog. Both parts read scales from the same place, the
 * first section layer of the view that yields a SectionFrame. A new ratio is reached by changing
 * the height of the view, never its width. ApplySectionScale makes all its checks before its first
 * change, so a refusal leaves the page as it was.
 */
#include "section/dialogs/CDlgSectionScale.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/CSecBaseGroup.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionFrame.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>

#include <cmath>
#include <memory>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;
using zr::section::SectionFrame;
using zr::section::Tr;

namespace {

// A vertical scale of -1 marks a layer whose vertical axis was never scaled.
constexpr double kNoVerticalScale = -1.0;

bool IsSectionLayerType(int type)
{
    // A new layer type that plots on the section axes has to be added here as well; until then
    // SectionFrameOf returns null for it and its view is not offered for scaling.
    switch (type) {
    case zr::model::kGroupTypeSectionCDI:
    case zr::model::kGroupTypeSectionGrid:
    case zr::model::kGroupTypeSectionLine:
    case zr::model::kGroupTypeSectionDecayCurve:
    case zr::model::kGroupTypeSectionPoint:
    case zr::model::kGroupTypeSectionPointContrast:
    case zr::model::kGroupTypeSectionNull:
        return true;
    default:
        return false;
    }
}

// Both scales usable for a ratio: finite, the horizontal one not zero and
// the vertical one not the "never scaled" mark.
bool HasUsableScales(const SectionFrame& frame)
{
    return std::isfinite(frame.ScaleY) && std::isfinite(frame.HorzFactor) && frame.HorzFactor != 0.0 &&
           frame.ScaleY != kNoVerticalScale;
}

} // namespace

CDlgSectionScale::CDlgSectionScale(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Horizontal and Vertical Axis Scale Setting", "横纵轴比例设置"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionHorizontalAndVerticalScaleSetting.htm"));

    m_cmbSection = new QComboBox(this);
    SetControlId(m_cmbSection, kSectionList);
    m_cmbSection->setMinimumWidth(180);
    m_cmbSection->setToolTip(Tr("The section whose axis scales are set", "设置横纵轴比例的剖面"));
    m_ratio = new QLineEdit(this);
    SetControlId(m_ratio, kRatioEdit);
    m_ratio->setToolTip(Tr("Vertical scale divided by horizontal scale", "纵向比例除以横向比例"));

    auto* rows = new QGridLayout;
    auto* sectionLabel = new QLabel(Tr("Section Map", "剖面图"), this);
    sectionLabel->setBuddy(m_cmbSection);
    auto* ratioLabel = new QLabel(Tr("Horizontal / Vertical Axis", "横轴/纵轴"), this);
    ratioLabel->setBuddy(m_ratio);
    rows->addWidget(sectionLabel, 0, 0);
    rows->addWidget(m_cmbSection, 0, 1);
    rows->addWidget(ratioLabel, 1, 0);
    rows->addWidget(m_ratio, 1, 1);
    rows->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Apply the ratio to the section", "将比例应用到剖面")));

    connect(m_cmbSection, &QComboBox::currentIndexChanged, this, [this](int) { OnSectionChange(); });
}

CDlgSectionScale::~CDlgSectionScale() = default;

void CDlgSectionScale::OnInitDialog()
{
    // The handler connected in the constructor must stay silent during the refill. Adding the
    // first item to an empty combo box selects it, which would put that section's ratio in the
    // box, and the later change to index -1 would not clear it, because OnSectionChange returns
    // early for a negative index.
    const QSignalBlocker block(m_cmbSection);
    m_cmbSection->clear();
    m_ratio->clear();
    if (!m_pSecMap)
        return;
    for (int id : zr::section::ScalableSectionViews(*m_pSecMap)) {
        if (const ParentName* view = m_pSecMap->GetViewById(id))
            m_cmbSection->addItem(view->strName, id);
    }
    // Undoes the automatic selection of the first item, so the user has to choose a section before
    // OK does anything.
    m_cmbSection->setCurrentIndex(-1);
}

void CDlgSectionScale::OnSectionChange()
{
    if (!m_pSecMap || m_cmbSection->currentIndex() < 0)
        return;
    const SectionFrame* frame = zr::section::SectionLayerFrame(*m_pSecMap, m_cmbSection->currentData().toInt());
    if (!frame || !HasUsableScales(*frame)) {
        m_ratio->clear();
        return;
    }
    // The text has six decimals: a vertical scale of 0.1 over a horizontal factor of 0.05 shows as
    // "2.000000". HasUsableScales has already ruled out a zero divisor.
    m_ratio->setText(QString::asprintf("%f", frame->ScaleY / frame->HorzFactor));
}

bool CDlgSectionScale::OnBnClickedOk()
{
    // With no section chosen or an empty ratio the dialog simply stays open, without a message.
    if (!m_pSecMap || m_cmbSection->currentIndex() < 0 || m_ratio->text().trimmed().isEmpty())
        return false;
    double ratio = 0.0;
    // Text that is no number becomes NaN, which ApplySectionScale refuses as BadRatio, so bad text
    // and a ratio of zero or less share one message.
    if (!zr::ParseDouble(m_ratio->text().trimmed(), ratio))
        ratio = std::nan("");
    using zr::section::SectionScaleOutcome;
    switch (zr::section::ApplySectionScale(*m_pSecMap, m_pDoc, m_cmbSection->currentData().toInt(), ratio)) {
    case SectionScaleOutcome::Applied:
        return true;
    case SectionScaleOutcome::BadRatio:
        zr::ZrMessageBox::Warning(Tr("The ratio must be a number greater than 0!", "比例必须是大于0的数！"),
                                  QString(), this);
        m_ratio->setFocus();
        return false;
    case SectionScaleOutcome::FlatFrame:
        zr::ZrMessageBox::Warning(
            Tr("The section has no height to scale!", "剖面没有可缩放的高度！"), QString(), this);
        return false;
    case SectionScaleOutcome::NoSection:
        return false;
    }
    return false;
}

void CDlgSectionScale::accept()
{
    // The base class closes the dialog with Accepted, so it is called only once the page has
    // really been changed.
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

namespace zr::section {

const SectionFrame* SectionFrameOf(const CBaseGroup* group)
{
    // The type number is tested before the casts, so a layer that has a frame but is of another
    // type still gives null.
    if (!group || !IsSectionLayerType(group->type))
        return nullptr;
    // The grid layer keeps the frame beside its grid; the others inherit it.
    if (const auto* grid = dynamic_cast<const zr::section::CSectionGrid*>(group))
        return &grid->Frame;
    if (const auto* layer = dynamic_cast<const zr::section::CSecBaseGroup*>(group))
        return &layer->Frame;
    return nullptr;
}

const SectionFrame* SectionLayerFrame(const ZrSecBasemap& page, int viewId)
{
    std::vector<CBaseGroup*> groups;
    page.GetViewGroups(viewId, groups);
    for (const CBaseGroup* g : groups) {
        if (const SectionFrame* frame = SectionFrameOf(g))
            return frame;
    }
    return nullptr;
}

std::vector<int> ScalableSectionViews(const ZrSecBasemap& page)
{
    std::vector<int> all;
    // Starting from -1 instead of a view id walks the whole page; the filter below keeps the order
    // of that walk.
    page.CollectViewTree(-1, all);
    std::vector<int> ids;
    for (int id : all) {
        const ParentName* view = page.GetViewById(id);
        if (view && view->nKind == model::kViewKindSection && SectionLayerFrame(page, id))
            ids.push_back(id);
    }
    return ids;
}

SectionScaleOutcome ApplySectionScale(ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId, double ratio)
{
    const ParentName* view = page.GetViewById(viewId);
    const SectionFrame* frame = view ? SectionLayerFrame(page, viewId) : nullptr;
    if (!frame || !HasUsableScales(*frame))
        return SectionScaleOutcome::NoSection;
    // Written as a negated comparison so that NaN fails it too.
    if (!std::isfinite(ratio) || !(ratio > 0.0))
        return SectionScaleOutcome::BadRatio;
    const double frameHeight = frame->PlotRect.ymax - frame->PlotRect.ymin;
    const double dataHeight = frame->DataYMax - frame->DataYMin;
    if (frame->PlotRect.IsEmpty() || !std::isfinite(frameHeight) || !(frameHeight > 0.0))
        return SectionScaleOutcome::FlatFrame;
    // The factor the frame grows by so that its vertical scale becomes ratio
    // times the horizontal one. A flat data range or opposite signs of the
    // scales would collapse or turn the view over.
    const double k = std::fabs(dataHeight) * std::fabs(frame->HorzFactor) * ratio / frameHeight;
    // A data range whose ends are equal gives k = 0 and ends here.
    if (!std::isfinite(k) || !(k > 0.0))
        return SectionScaleOutcome::FlatFrame;

    // The old rectangle and the parent id are copied now because view points to the page's own
    // record, which SetViewRect is about to change, while the sibling test needs the position from
    // before.
    const D2DBox oldRect = view->rcView;
    const int parentId = view->nParentId;
    const double height = oldRect.ymax - oldRect.ymin;
    // With k = 2 a view 12 high grows by 12; with k = 0.5 the growth is -6, and the same steps
    // below pull the siblings up and shorten the parent.
    const double growth = height * k - height;
    if (!std::isfinite(growth))
        return SectionScaleOutcome::FlatFrame;

    // Opened only after the last refusal and kept until the function returns, so the resize, the
    // sibling moves and the parent's change fall into one edit scope.
    std::unique_ptr<zr::MapEditScope> scope;
    if (doc)
        scope = std::make_unique<zr::MapEditScope>(doc);
    // SetViewRect scales the view's margins by the height ratio (k) itself,
    // so they are left alone here: scaled once, not twice.
    D2DBox rect = oldRect;
    // Y grows down the page, so the top edge stays put and only the bottom moves.
    rect.ymax += growth;
    page.SetViewRect(viewId, rect);

    std::vector<int> siblings;
    page.GetChildViews(parentId, siblings);
    for (int id : siblings) {
        if (id == viewId)
            continue;
        const ParentName* sibling = page.GetViewById(id);
        // Only siblings that start lower than the view did are moved: for a view at ymin 5 growing
        // by 12, one beside it at ymin 5 stays and one at ymin 20 goes to 32.
        if (sibling && sibling->rcView.ymin > oldRect.ymin)
            page.OffsetView(id, 0.0, growth);
    }
    // Written straight to the record, since SetViewRect would scale the parent's subtree as well.
    // Only the direct parent is extended, not the views above it.
    if (ParentName* parent = page.GetViewById(parentId))
        parent->rcView.ymax += growth;
    return SectionScaleOutcome::Applied;
}

bool RunSectionScale(ZrSecBasemap& page, zr::ZrPageDocument* doc, QWidget* parent)
{
    CDlgSectionScale dialog(parent);
    // The page must be set before OnInitDialog, which otherwise leaves the list empty. The change
    // itself happens while the dialog runs, when OK is pressed.
    dialog.m_pSecMap = &page;
    dialog.m_pDoc = doc;
    dialog.OnInitDialog();
    return zr::ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace zr::section
