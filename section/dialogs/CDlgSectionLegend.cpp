/*
 * Places a colour legend beside a section layer, or restyles an existing one, through a dialog
 * over two functions that also work without it. In create mode the chosen layer proposes a
 * rectangle, the user may drag another, and OK passes rectangle and style to PlaceSectionLegend,
 * which takes colours and values or curve names from the layer. With m_pGroup set, OK goes to
 * RestyleSectionLegend, which changes the style and keeps the content. Both record the change in
 * the page's history if there is one. Recording an edit swaps the legend object in the page, so
 * callers must go on with the returned pointer.
 */
#include "section/dialogs/CDlgSectionLegend.h"

#include "app/resources/ZrIcons.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionScale.h"
#include "section/dialogs/SecCompoundRecord.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionRectanglePick.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLayerSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariant>

#include <cmath>
#include <memory>
#include <utility>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CSectionLegend;
using zr::section::SectionLegendStyle;
using zr::section::Tr;

namespace zr::section {

namespace {

// PlaceSectionLegend searches the layer's view for this name, so drawing again in the same view
// reuses the legend found there instead of adding a second.
const QString kLegendName = QStringLiteral("Legend");

// The result points into the layer itself and must not outlive it; a layer of any other class
// gives null.
const D2DBox* LayoutRectOf(const CBaseGroup& layer)
{
    if (const auto* cdi = dynamic_cast<const CSectionCDI*>(&layer))
        return &cdi->LayoutRect;
    if (const auto* grid = dynamic_cast<const CSectionGrid*>(&layer))
        return &grid->LayoutRect;
    if (const auto* line = dynamic_cast<const CSectionLine*>(&layer))
        return &line->LayoutRect;
    return nullptr;
}

// Must run before FillFromLayer, which reads LabelSize back from the legend when it lays out the
// content.
void ApplyStyle(CSectionLegend& legend, const SectionLegendStyle& style)
{
    legend.Reverse = style.reverse;
    legend.LabelSize = style.labelSize;
    legend.LabelSpacing = style.labelSpacing;
    legend.Decimals = style.decimals;
    legend.FirstLabel = style.firstLabel;
}

// The legend's content from the layer; the legend's style stays.
void FillFromLayer(CSectionLegend& legend, const CBaseGroup& layer, const D2DBox& rect)
{
    if (const auto* line = dynamic_cast<const CSectionLine*>(&layer)) {
        // A class legend: a box per curve, named by its channel.
        SetUpSectionClassLegend(legend, rect, false, legend.LabelSize, line->CurveColors, line->CurveNames);
        return;
    }
    // A reused legend may have been filled from a section line before, so the mode is set back and
    // the old texts are dropped before the scale is set up.
    legend.Mode = CSectionLegend::kScaleMode;
    legend.Texts.clear();
    if (const auto* cdi = dynamic_cast<const CSectionCDI*>(&layer))
        SetUpSectionLegend(legend, rect, false, legend.LabelSize, cdi->Colors, cdi->ClassValues);
    else if (const auto* grid = dynamic_cast<const CSectionGrid*>(&layer))
        SetUpSectionLegend(legend, rect, false, legend.LabelSize, grid->LegendColors, grid->LegendValues);
}

std::unique_ptr<zr::MapEditScope> ScopeOf(zr::ZrPageDocument* doc)
{
    // Without a document there is no edit scope, and the callers carry on with a null one.
    return doc ? std::make_unique<zr::MapEditScope>(doc) : nullptr;
}

} // namespace

bool CanHaveSectionLegend(const CBaseGroup& layer)
{
    return layer.type == model::kGroupTypeSectionCDI || layer.type == model::kGroupTypeSectionGrid ||
           layer.type == model::kGroupTypeSectionLine;
}

D2DBox SectionLegendRectBeside(const CBaseGroup& layer)
{
    const SectionFrame* frame = CanHaveSectionLegend(layer) ? SectionFrameOf(&layer) : nullptr;
    const D2DBox* layout = LayoutRectOf(layer);
    // An empty box means that no rectangle can be proposed: the layer is of the wrong kind, has no
    // frame, or its plot has no extent yet. OnReferenceLayerChange then leaves the range alone.
    if (!frame || !layout || frame->PlotRect.IsEmpty())
        return D2DBox();
    const double right = frame->PlotRect.xmax;
    const double width = layout->IsEmpty() ? 0.0 : layout->xmax - layout->xmin;
    // The legend touches the plot's right edge, spans its full height and is a tenth of the
    // layout's width: a plot ending at x = 300 in a layout 200 wide gives x from 300 to 320.
    return D2DBox(right, right + 0.1 * width, frame->PlotRect.ymin, frame->PlotRect.ymax);
}

int SectionLegendValueCount(const CBaseGroup& layer)
{
    if (const auto* cdi = dynamic_cast<const CSectionCDI*>(&layer))
        return static_cast<int>(cdi->ClassValues.size());
    if (const auto* grid = dynamic_cast<const CSectionGrid*>(&layer))
        return static_cast<int>(grid->LegendValues.size());
    return 0;
}

CSectionLegend* PlaceSectionLegend(ZrSecBasemap& page, zr::ZrPageDocument* doc, CBaseGroup& layer,
                                   const D2DBox& rect, const SectionLegendStyle& style)
{
    // The layer must belong to this very page, because its view id and name are used below to find
    // or add the legend there.
    if (!CanHaveSectionLegend(layer) || layer.GetOwner() != &page)
        return nullptr;
    // Locals are destroyed in reverse order, so the history step declared after this scope ends
    // before the scope does, on the early returns too.
    const auto scope = ScopeOf(doc);
    model::CSecHTYStack* history = page.GetHistory();
    // A layer of another kind under the name goes in the same step.
    SecHistoryGroup step(history);
    const int viewId = layer.GetViewId();
    const QString viewName = layer.GetViewName();
    CSectionLegend* legend = nullptr;
    CBaseGroup* existing = page.FindGroupInView(kLegendName, viewId);
    if (existing && existing->type == model::kGroupTypeSectionLegend) {
        // The page gets a copy in its place; the legend as it was stays with
        // the undo record.
        if (history)
            history->RecordEditGroup(existing);
        // Searched again because after the recording the old pointer no longer stands for the
        // legend in the page; changing it would alter the undo state instead of the drawing.
        legend = dynamic_cast<CSectionLegend*>(page.FindGroupInView(kLegendName, viewId));
        if (!legend)
            return nullptr;
        // The copy still carries the drawn features, colours and values of the earlier layer,
        // which are emptied before the new content goes in.
        legend->ClearFeatures();
        legend->Colors.clear();
        legend->Values.clear();
    } else {
        if (existing) {
            // Another kind of layer holds the name: it goes, undoably.
            std::unique_ptr<CBaseGroup> gone = page.DetachGroup(existing);
            // The history takes over ownership of the detached layer so that undo can bring it
            // back; without a history the layer is destroyed at the end of this block.
            if (history && gone)
                history->RecordDeleteGroup(std::move(gone));
        }
        // The page owns the new legend from here on. The static cast relies on AddGroup handing
        // back the object it was just given.
        legend = static_cast<CSectionLegend*>(
            page.AddGroup(kLegendName, std::make_unique<CSectionLegend>(), viewName, viewId, true));
        if (!legend)
            return nullptr;
        if (history)
            history->RecordAddGroup(legend);
    }
    // Both branches meet here with a legend that is in the page and has no content yet; the style
    // goes first because the layout depends on the label size.
    ApplyStyle(*legend, style);
    FillFromLayer(*legend, layer, rect);
    if (doc)
        doc->SetModifiedFlag(true);
    return legend;
}

CSectionLegend* RestyleSectionLegend(CSectionLegend& legend, zr::ZrPageDocument* doc, const SectionLegendStyle& style)
{
    auto* page = dynamic_cast<ZrSecBasemap*>(legend.GetOwner());
    const auto scope = ScopeOf(doc);
    CSectionLegend* target = &legend;
    // A legend without a page or without a history is changed in place, and the returned pointer
    // is then the one passed in.
    if (model::CSecHTYStack* history = page ? page->GetHistory() : nullptr) {
        // Name and view are copied before the recording, since they are needed to find the page's
        // new copy once the original has gone to the undo record.
        const QString name = legend.name;
        const int viewId = legend.GetViewId();
        history->RecordEditGroup(&legend);
        target = dynamic_cast<CSectionLegend*>(page->FindGroupInView(name, viewId));
        if (!target)
            return nullptr;
    }
    target->ClearFeatures();
    ApplyStyle(*target, style);
    // The features were cleared above and are built again with the new style; colours and values
    // are not touched, so no reference layer is needed.
    target->Rebuild();
    if (doc)
        doc->SetModifiedFlag(true);
    return target;
}

} // namespace zr::section

CDlgSectionLegend::CDlgSectionLegend(int mode, zr::ZrPageView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_nMode(mode), m_view(view)
{
    setWindowTitle(Tr("Section Map Legend", "剖面图图例"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SynthesisMapFolder\\ProfileLegendBar.htm"));

    m_reference = new QComboBox(this);
    SetControlId(m_reference, kReferenceLayerList);
    m_reference->setMinimumWidth(220);
    m_reference->setToolTip(Tr("The layer whose colours the legend explains", "图例所说明颜色的图层"));
    m_reverse = new QComboBox(this);
    SetControlId(m_reverse, kReverseList);
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        return e;
    };
    m_labelSize = edit(kLabelSizeEdit);
    m_labelSpacing = edit(kLabelSpacingEdit);
    m_labelSpacing->setToolTip(Tr("Entries skipped between two labels", "两个标注之间跳过的条目数"));
    m_decimals = edit(kDecimalsEdit);
    m_startingPoint = edit(kStartingPointEdit);
    m_startingPoint->setToolTip(Tr("The first entry that gets a label", "第一个标注的条目"));
    m_location = new QPushButton(Tr("Location", "定位"), this);
    SetControlId(m_location, kLocationButton);
    m_location->setIcon(zr::OwnIcon(QStringLiteral("cursor-crosshair")));
    m_location->setToolTip(Tr("Drag the legend's rectangle on the section", "在剖面图上拖出图例的矩形范围"));

    auto* rows = new QGridLayout;
    auto add = [&](int row, const QString& text, QWidget* control) {
        auto* label = new QLabel(text, this);
        label->setBuddy(control);
        rows->addWidget(label, row, 0);
        rows->addWidget(control, row, 1);
    };
    add(0, Tr("Reference Layer", "参考图层"), m_reference);
    add(1, Tr("Reverse Drawing", "反向绘制"), m_reverse);
    add(2, Tr("Label Size", "标注大小"), m_labelSize);
    add(3, Tr("Label Spacing", "标注间隔"), m_labelSpacing);
    add(4, Tr("Decimal Places", "小数位数"), m_decimals);
    add(5, Tr("Starting Point", "起始点"), m_startingPoint);
    rows->setColumnStretch(1, 1);
    auto* locate = new QHBoxLayout;
    locate->addStretch(1);
    locate->addWidget(m_location);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(locate);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Draw the legend", "绘制图例")));

    connect(m_reference, &QComboBox::currentIndexChanged, this, [this](int) { OnReferenceLayerChange(); });
    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgSectionLegend::~CDlgSectionLegend() = default;

void CDlgSectionLegend::OnInitDialog()
{
    m_closedAtOnce = false;
    // Adding the first entry to an empty combo box changes its current index, which would run
    // OnReferenceLayerChange on a half-filled list; it is called once at the end instead.
    const QSignalBlocker block(m_reference);
    m_reverse->clear();
    m_reverse->addItems({Tr("Positive Sequence", "正序"), Tr("Reverse Sequence", "逆序")});
    m_reverse->setCurrentIndex(0);
    SectionLegendStyle style;
    if (m_pGroup) {
        // Only the value 1 selects the reverse sequence; OK writes the choice back as 0 or 1.
        m_reverse->setCurrentIndex(m_pGroup->Reverse == 1 ? 1 : 0);
        style.labelSize = m_pGroup->LabelSize;
        style.labelSpacing = m_pGroup->LabelSpacing;
        style.decimals = m_pGroup->Decimals;
        style.firstLabel = m_pGroup->FirstLabel;
    }
    m_labelSize->setText(zr::FormatTrimmed(style.labelSize));
    m_labelSpacing->setText(QString::number(style.labelSpacing));
    m_decimals->setText(QString::number(style.decimals));
    m_startingPoint->setText(QString::number(style.firstLabel));

    m_reference->clear();
    // Outside create mode the legend keeps its content and place, so the layer list stays empty
    // and neither it nor the location button can be used.
    if (m_nMode != kCreateMode) {
        m_reference->setEnabled(false);
        m_location->setEnabled(false);
        return;
    }
    if (m_pSecMap) {
        for (int i = 0; i < m_pSecMap->GetGroupCount(); ++i) {
            const CBaseGroup* group = m_pSecMap->GetGroupAt(i);
            if (group && zr::section::CanHaveSectionLegend(*group))
                m_reference->addItem(QStringLiteral("%1-%2").arg(group->GetViewName(), group->name),
                                     m_pSecMap->GroupKey(group));
        }
    }
    // With no suitable layer the index is -1, ChosenLayer returns null, and the call below marks
    // the dialog as done.
    m_reference->setCurrentIndex(m_reference->count() > 0 ? 0 : -1);
    OnReferenceLayerChange();
}

CBaseGroup* CDlgSectionLegend::ChosenLayer() const
{
    if (!m_pSecMap || m_reference->currentIndex() < 0)
        return nullptr;
    // By key: the layer may have left the page while the dialog was open.
    return m_pSecMap->FindGroup(m_reference->currentData().toString());
}

void CDlgSectionLegend::OnReferenceLayerChange()
{
    const CBaseGroup* layer = ChosenLayer();
    if (!layer) {
        // Nothing to draw a legend for: the dialog is done at once.
        m_closedAtOnce = true;
        // While OnInitDialog runs before the dialog is shown there is nothing to close, and just
        // the flag is left set. The base class's accept is called directly because the override
        // would first run the OK handling.
        if (isVisible())
            CZoralDialogEx::accept();
        return;
    }
    // A layer not laid out yet leaves the rectangle as it was.
    const D2DBox rect = zr::section::SectionLegendRectBeside(*layer);
    if (!rect.IsEmpty())
        SetRange(rect.xmin, rect.xmax, rect.ymin, rect.ymax);
}

bool CDlgSectionLegend::OnLocation()
{
    if (m_nMode != kCreateMode)
        return false;
    // The corners arrive through the callback, which puts them into the same range that OK reads
    // with GetRange.
    return zr::section::StartSectionRectanglePick(
        *this, m_view, Tr("Please hold down the mouse to locate the area", "请按住鼠标定位图例区域"),
        [this](const std::vector<zr::model::D2DPoint>& points) { OnRectanglePicked(points); });
}

void CDlgSectionLegend::OnRectanglePicked(const std::vector<zr::model::D2DPoint>& pagePoints)
{
    D2DBox rect;
    // Points that don't form a rectangle leave the present range as it is.
    if (zr::section::RectangleOfCorners(pagePoints, rect))
        SetRange(rect.xmin, rect.xmax, rect.ymin, rect.ymax);
}

bool CDlgSectionLegend::OnBnClickedOk()
{
    SectionLegendStyle style;
    bool numbers = zr::ParseDouble(m_labelSize->text().trimmed(), style.labelSize);
    int spacing = 0, decimals = 0, first = 0;
    // The parse stands to the left of "&& numbers" so that it runs even after an earlier box has
    // failed; the other way round, short-circuiting would skip it.
    numbers = zr::ParseInt(m_labelSpacing->text().trimmed(), spacing) && numbers;
    numbers = zr::ParseInt(m_decimals->text().trimmed(), decimals) && numbers;
    numbers = zr::ParseInt(m_startingPoint->text().trimmed(), first) && numbers;
    // Infinity and NaN need their own test, since neither positive infinity nor NaN is less than 0
    // and both would pass the refusals below.
    if (!numbers || !std::isfinite(style.labelSize)) {
        zr::ZrMessageBox::Warning(Tr("The label numbers must be numbers!", "标注参数必须是数值！"), QString(), this);
        return false;
    }
    const std::pair<bool, QString> refusals[] = {
        {style.labelSize < 0, Tr("The label size cannot be less than 0", "标注大小不能小于0")},
        {spacing < 0, Tr("The spacing size cannot be less than 0", "标注间隔不能小于0")},
        {decimals < 0, Tr("The decimal places cannot be less than 0", "小数位数不能小于0")},
        {first < 0, Tr("The starting point cannot be less than 0", "起始点不能小于0")},
    };
    // Only the first refusal that applies is shown, in the order of the list: a spacing of -1
    // together with decimals of -2 reports the spacing alone.
    for (const auto& [refused, message] : refusals) {
        if (refused) {
            zr::ZrMessageBox::Warning(message, QString(), this);
            return false;
        }
    }
    style.labelSpacing = spacing;
    style.decimals = decimals;
    style.firstLabel = first;
    style.reverse = m_reverse->currentIndex() != 0 ? 1 : 0;

    if (m_pGroup) {
        m_result = zr::section::RestyleSectionLegend(*m_pGroup, m_pDoc, style);
        // With a history the page now holds a copy, so the dialog follows the returned legend; the
        // old pointer would lead to the one kept for undo.
        m_pGroup = m_result;
        return true;
    }
    CBaseGroup* layer = ChosenLayer();
    // True lets accept close the dialog even though nothing was placed, as there is no layer left
    // to draw a legend for.
    if (!layer || !m_pSecMap)
        return true;
    const int values = zr::section::SectionLegendValueCount(*layer);
    if (first > values) {
        zr::ZrMessageBox::Warning(Tr("The starting point cannot be greater than %1", "起始点不能大于%1")
                                      .arg(values - 1),
                                  QString(), this);
        return false;
    }
    // The range may come from the proposal beside the layer, from the dragged rectangle or from
    // later changes to it; whichever was set last is used.
    const PageRange range = GetRange();
    m_result = zr::section::PlaceSectionLegend(*m_pSecMap, m_pDoc, *layer,
                                               D2DBox(range.xMin, range.xMax, range.yMin, range.yMax), style);
    return true;
}

void CDlgSectionLegend::accept()
{
    // A refused input returns false and keeps the dialog open with the entries as typed, so they
    // can be corrected.
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}
