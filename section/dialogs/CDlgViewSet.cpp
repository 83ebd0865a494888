/*
 * Edits the name, shared-axis flag, rectangle and child layout of a section group, and applies
 * them to the page. The dialog never touches the page; its public members carry the values in and
 * out. LoadViewSet copies a view record into them, OnInitDialog shows them, OK checks the controls
 * and writes them back, ViewSetFromDialog packs them, and ApplyViewSet changes the page. These
 * steps depend on each other and have to run in that order. Up and down are the ymin and ymax of
 * the rectangle, because y grows down the page.
 */
#include "section/dialogs/CDlgViewSet.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using zr::section::Tr;

namespace {

// Below this a side counts as no side at all.
constexpr double kMinSide = 1e-4;

QString ViewSetNumber(double value)
{
    return zr::FormatTrimmed(value);
}

QLabel* ViewSetBuddy(const QString& text, QWidget* field, QWidget* owner)
{
    auto* label = new QLabel(text, owner);
    label->setBuddy(field);
    return label;
}

} // namespace

CDlgViewSet::CDlgViewSet(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Section Group Properties", "剖面组属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionViewGroupProperty.htm"));

    m_name = new QLineEdit(this);
    SetControlId(m_name, kNameEdit);
    m_coaxial = new QCheckBox(Tr("Coaxial", "共轴"), this);
    SetControlId(m_coaxial, kCoaxialCheck);
    m_coaxial->setToolTip(Tr("The sections of the group share one horizontal range", "组内剖面共用一个水平范围"));

    auto makeEdit = [this](int id) {
        auto* edit = new QLineEdit(this);
        SetControlId(edit, id);
        edit->setMinimumWidth(90);
        return edit;
    };
    m_up = makeEdit(kUpEdit);
    m_left = makeEdit(kLeftEdit);
    m_down = makeEdit(kDownEdit);
    m_right = makeEdit(kRightEdit);

    auto* nameRow = new QGridLayout;
    nameRow->addWidget(ViewSetBuddy(Tr("View Name", "视图名称"), m_name, this), 0, 0);
    nameRow->addWidget(m_name, 0, 1);
    nameRow->addWidget(new QLabel(Tr("Section Group X Axis", "剖面组X轴"), this), 1, 0);
    nameRow->addWidget(m_coaxial, 1, 1);
    nameRow->setColumnStretch(1, 1);

    auto* rangeBox = new QGroupBox(Tr("View Range (cm)", "视图范围（厘米）"), this);
    auto* rangeRows = new QGridLayout(rangeBox);
    rangeRows->addWidget(ViewSetBuddy(Tr("Up", "上"), m_up, this), 0, 0);
    rangeRows->addWidget(m_up, 0, 1);
    rangeRows->addWidget(ViewSetBuddy(Tr("Down", "下"), m_down, this), 0, 2);
    rangeRows->addWidget(m_down, 0, 3);
    rangeRows->addWidget(ViewSetBuddy(Tr("Left", "左"), m_left, this), 1, 0);
    rangeRows->addWidget(m_left, 1, 1);
    rangeRows->addWidget(ViewSetBuddy(Tr("Right", "右"), m_right, this), 1, 2);
    rangeRows->addWidget(m_right, 1, 3);

    auto* orderBox = new QGroupBox(Tr("Order", "排列"), this);
    auto* orderRow = new QHBoxLayout(orderBox);
    auto* group = new QButtonGroup(this);
    const struct {
        int id;
        const char* en;
        const char* zh;
        const char* tipEn;
        const char* tipZh;
    } radios[3] = {
        {kHorizontalRadio, "Horizontal", "水平", "Sections side by side", "剖面左右并排"},
        {kVerticalRadio, "Vertical", "垂直", "Sections stacked, the first at the top", "剖面上下叠放，第一个在上"},
        {kGridRadio, "Grid", "网格", "Sections in rows and columns", "剖面按行列排列"},
    };
    // The position in this table is the layout number stored in the view record: 0 horizontal, 1
    // vertical, 2 grid. Reordering the rows would change what existing records mean.
    for (int i = 0; i < 3; ++i) {
        m_layouts[i] = new QRadioButton(Tr(radios[i].en, radios[i].zh), orderBox);
        SetControlId(m_layouts[i], radios[i].id);
        m_layouts[i]->setToolTip(Tr(radios[i].tipEn, radios[i].tipZh));
        group->addButton(m_layouts[i], i);
        orderRow->addWidget(m_layouts[i]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(rangeBox);
    layout->addWidget(orderBox);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Apply to the section group", "应用到剖面组")));
}

CDlgViewSet::~CDlgViewSet() = default;

// Gives null for a number outside 0 to 2, so the caller has to test the result.
QRadioButton* CDlgViewSet::LayoutRadio(int layout) const
{
    if (layout < 0 || layout > 2)
        return nullptr;
    return m_layouts[layout];
}

void CDlgViewSet::OnInitDialog()
{
    // Only a view of kind section set lets the user change the flag. For other kinds the box is
    // greyed out but still shows the value, and OK reads that same value back.
    m_coaxial->setEnabled(m_nKind == zr::model::kViewKindSectionSet);
    m_coaxial->setChecked(m_bCoaxial != 0);
    // The buttons are exclusive once one is set; clearing all of them needs
    // the group's exclusivity off for a moment.
    QButtonGroup* group = m_layouts[0]->group();
    group->setExclusive(false);
    // A layout number outside 0 to 2 matches no button and leaves all three clear, which an
    // exclusive group would not allow.
    for (int i = 0; i < 3; ++i)
        m_layouts[i]->setChecked(i == m_nLayout);
    group->setExclusive(true);
    m_name->setText(m_strName);
    m_up->setText(ViewSetNumber(m_dUp));
    m_left->setText(ViewSetNumber(m_dLeft));
    m_down->setText(ViewSetNumber(m_dDown));
    m_right->setText(ViewSetNumber(m_dRight));
}

bool CDlgViewSet::OnBnClickedOk()
{
    ClearCheckSet();
    // All four sides are registered as real numbers, and the text is parsed only after the set has
    // passed.
    for (QLineEdit* edit : {m_up, m_left, m_down, m_right})
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;
    double up = 0, left = 0, down = 0, right = 0;
    zr::ParseDouble(m_up->text(), up);
    zr::ParseDouble(m_left->text(), left);
    zr::ParseDouble(m_down->text(), down);
    zr::ParseDouble(m_right->text(), right);
    // The name and the flag are stored before the range is tested, so after a refused range these
    // two members already hold the new input while the sides and the layout keep their old values.
    m_strName = m_name->text();
    m_bCoaxial = m_coaxial->isChecked() ? 1 : 0;

    const std::optional<zr::model::D2DBox> rect = zr::section::ViewSetRange(up, left, down, right);
    if (!rect) {
        zr::ZrMessageBox::Warning(Tr("The set range is NULL!", "设置的范围为空！"), QString(), this);
        return false;
    }
    // The record keeps its minimum below its maximum, whichever way round
    // the sides were typed.
    m_dLeft = rect->xmin;
    // Sides typed the wrong way round are swapped, not refused: up 12 and down 4 are stored as
    // m_dUp 4 and m_dDown 12.
    m_dRight = rect->xmax;
    m_dUp = rect->ymin;
    m_dDown = rect->ymax;
    // Vertical is the fallback when no button is chosen, as happens when the record held an
    // unknown layout number.
    m_nLayout = 1;
    for (int i = 0; i < 3; ++i) {
        if (m_layouts[i]->isChecked())
            m_nLayout = i;
    }
    return true;
}

void CDlgViewSet::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

namespace zr::section {

using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

std::optional<D2DBox> ViewSetRange(double up, double left, double down, double right)
{
    // D2DBox takes xmin, xmax, ymin, ymax, not corner points. Up 5, left 0, down 2, right 10 gives
    // x from 0 to 10 and y from 2 to 5.
    const D2DBox rect(std::min(left, right), std::max(left, right), std::min(up, down), std::max(up, down));
    const double width = rect.xmax - rect.xmin;
    const double height = rect.ymax - rect.ymin;
    // Equal sides give a length of 0 and no range. The comparisons are negated so that a length
    // that is not a number is refused too.
    if (!(std::isfinite(width) && std::isfinite(height)) || !(width > kMinSide && height > kMinSide) ||
        rect.IsEmpty())
        return std::nullopt;
    return rect;
}

void LoadViewSet(CDlgViewSet& dialog, const ParentName& view)
{
    // Only the members are set here; the controls show them once OnInitDialog runs, so this call
    // has to come first.
    dialog.m_strName = view.strName;
    dialog.m_nKind = view.nKind;
    dialog.m_bCoaxial = view.bCoaxial ? 1 : 0;
    dialog.m_nLayout = view.nLayout;
    dialog.m_dUp = view.rcView.ymin;
    dialog.m_dLeft = view.rcView.xmin;
    dialog.m_dDown = view.rcView.ymax;
    dialog.m_dRight = view.rcView.xmax;
}

ViewSetResult ViewSetFromDialog(const CDlgViewSet& dialog)
{
    // Reads the members, not the controls, so text typed but not yet taken by OK is not seen. The
    // sides are sorted again because a caller may have set the public members directly.
    ViewSetResult result;
    result.name = dialog.m_strName;
    result.coaxial = dialog.m_bCoaxial != 0;
    result.rect = D2DBox(std::min(dialog.m_dLeft, dialog.m_dRight), std::max(dialog.m_dLeft, dialog.m_dRight),
                         std::min(dialog.m_dUp, dialog.m_dDown), std::max(dialog.m_dUp, dialog.m_dDown));
    result.layout = dialog.m_nLayout;
    return result;
}

bool ApplyViewSet(ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId, const ViewSetResult& result)
{
    // An unknown id is turned away before the edit scope opens and before anything is recorded.
    if (!page.GetViewById(viewId))
        return false;
    std::unique_ptr<zr::MapEditScope> scope;
    // The scope lives until the function returns and so covers the recording, the rename and the
    // rearranging alike.
    if (doc)
        scope = std::make_unique<zr::MapEditScope>(doc);
    // The record keeps the subtree as it is (records and layers), so that
    // one Undo brings back the name, the rectangle and the sections' places.
    if (zr::model::CSecHTYStack* history = page.GetHistory())
        history->RecordDeleteView(viewId);
    ParentName* view = page.GetViewById(viewId);
    if (view->strName != result.name) {
        // A copy: the page writes the record's name before it looks for the
        // tree item under the old one.
        const QString oldName = view->strName;
        page.RenameView(oldName, viewId, result.name);
    }
    // Looked up again, so that no pointer from before the rename is used after the page has worked
    // on its records.
    view = page.GetViewById(viewId);
    view->bCoaxial = result.coaxial;
    view->rcView = D2DBox(std::min(result.rect.xmin, result.rect.xmax), std::max(result.rect.xmin, result.rect.xmax),
                          std::min(result.rect.ymin, result.rect.ymax), std::max(result.rect.ymin, result.rect.ymax));
    view->nLayout = result.layout;
    // Comes last because the children are placed from the flag, rectangle and layout just written;
    // called earlier, it would arrange them by the old settings.
    page.ArrangeChildViews(viewId);
    if (doc)
        doc->SetModifiedFlag(true);
    return true;
}

} // namespace zr::section
