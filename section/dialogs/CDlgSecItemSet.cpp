/*
 * Edits the name, frame and inner margins of one view and writes the outcome back to the page.
 * LoadSecItemSet copies a view record into the dialog's members, OnInitDialog shows them, and
 * OnBnClickedOk reads the controls back and has CheckInnerMargins judge the margins.
 * SecItemSetFromDialog then packs the members into a plain result, so ApplySecItemSet can work on
 * the page without the dialog. The members link these steps, so they have to be loaded before
 * OnInitDialog runs.
 */
#include "section/dialogs/CDlgSecItemSet.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>
#include <memory>

using zr::section::Tr;

namespace {

// These values index the edit arrays, the control id tables and the value arrays alike, so a
// change of order here has to be made in all of them.
enum ItemSetSide : int { kUp = 0, kLeft = 1, kDown = 2, kRight = 3 };

QString ItemSetNumber(double value)
{
    return zr::FormatTrimmed(value);
}

// A four-sided group: Up and Down in the first row, Left and Right in the second.
QGroupBox* SideBox(const QString& title, QLineEdit* const (&edits)[4], QWidget* owner)
{
    auto* box = new QGroupBox(title, owner);
    auto* rows = new QGridLayout(box);
    // Each side takes two neighbouring columns, label then edit: Down at column 2 puts its edit in
    // column 3. Adding an edit to this layout also makes the box its parent in place of the
    // dialog.
    auto add = [&](int side, const QString& text, int row, int column) {
        auto* label = new QLabel(text, box);
        label->setBuddy(edits[side]);
        rows->addWidget(label, row, column);
        rows->addWidget(edits[side], row, column + 1);
    };
    add(kUp, Tr("Up", "上"), 0, 0);
    add(kDown, Tr("Down", "下"), 0, 2);
    add(kLeft, Tr("Left", "左"), 1, 0);
    add(kRight, Tr("Right", "右"), 1, 2);
    return box;
}

} // namespace

CDlgSecItemSet::CDlgSecItemSet(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Section View Properties", "剖面视图属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionViewProperty.htm"));

    m_name = new QLineEdit(this);
    SetControlId(m_name, kNameEdit);
    m_showFrame = new QCheckBox(Tr("Display", "显示"), this);
    SetControlId(m_showFrame, kShowFrameCheck);
    m_showFrame->setToolTip(Tr("Draw the frame of the view", "绘制视图的边框"));
    m_frameColor = new zr::ZrColorButton(this);
    SetControlId(m_frameColor, kFrameColorButton);
    m_frameColor->setMinimumWidth(80);
    m_frameColor->setToolTip(Tr("Border Color", "边框颜色"));

    const int rangeIds[4] = {kRangeUpEdit, kRangeLeftEdit, kRangeDownEdit, kRangeRightEdit};
    const int marginIds[4] = {kMarginUpEdit, kMarginLeftEdit, kMarginDownEdit, kMarginRightEdit};
    for (int side = 0; side < 4; ++side) {
        m_range[side] = new QLineEdit(this);
        m_range[side]->setReadOnly(true);
        SetControlId(m_range[side], rangeIds[side]);
        m_margin[side] = new QLineEdit(this);
        SetControlId(m_margin[side], marginIds[side]);
        m_margin[side]->setToolTip(
            Tr("Space between the frame and the layers of the view (cm)", "边框与视图图层之间的间距（厘米）"));
        for (QLineEdit* edit : {m_range[side], m_margin[side]})
            edit->setMinimumWidth(90);
    }

    auto* top = new QGridLayout;
    auto* nameLabel = new QLabel(Tr("View Name", "视图名称"), this);
    nameLabel->setBuddy(m_name);
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(m_name, 0, 1, 1, 2);
    top->addWidget(new QLabel(Tr("Section Map Frame", "剖面图边框"), this), 1, 0);
    top->addWidget(m_showFrame, 1, 1);
    top->addWidget(m_frameColor, 1, 2);
    top->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SideBox(Tr("View Range (cm)", "视图范围（厘米）"), m_range, this));
    layout->addWidget(SideBox(Tr("Inner Margins (cm)", "内边距（厘米）"), m_margin, this));
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Apply to the view", "应用到视图")));

    // The clicked signal comes from the user and not from setChecked, so ShowMembers can set the
    // box without running OnShowFrame.
    connect(m_showFrame, &QCheckBox::clicked, this, [this] { OnShowFrame(); });
    connect(m_frameColor, &QPushButton::clicked, this, [this] { OnFrameColor(); });
}

CDlgSecItemSet::~CDlgSecItemSet() = default;

// Leaves the colour button alone; OnInitDialog and OnFrameColor set that.
void CDlgSecItemSet::ShowMembers()
{
    m_name->setText(m_strName);
    m_showFrame->setChecked(m_bShowFrame != 0);
    const double range[4] = {m_dRangeUp, m_dRangeLeft, m_dRangeDown, m_dRangeRight};
    const double margin[4] = {m_dMarginUp, m_dMarginLeft, m_dMarginDown, m_dMarginRight};
    for (int side = 0; side < 4; ++side) {
        m_range[side]->setText(ItemSetNumber(range[side]));
        m_margin[side]->setText(ItemSetNumber(margin[side]));
    }
}

void CDlgSecItemSet::OnInitDialog()
{
    m_frameColor->SetColor(m_clrFrame);
    ShowMembers();
    m_frameColor->setEnabled(m_bShowFrame != 0);
}

void CDlgSecItemSet::OnShowFrame()
{
    // Only the flag is taken: a margin being typed stays as typed.
    m_bShowFrame = m_showFrame->isChecked() ? 1 : 0;
    m_frameColor->setEnabled(m_bShowFrame != 0);
}

// The chosen colour goes into m_clrFrame at once, so OnBnClickedOk has no colour to read. When the
// picker returns false, member and button stay as they were.
void CDlgSecItemSet::OnFrameColor()
{
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(zr::model::ColorRefToQColor(static_cast<std::int32_t>(m_clrFrame)), chosen, this))
        return;
    // The picker works with QColor while the member holds 0x00BBGGRR, so the colour is converted
    // on the way in and out: pure red is 0x000000FF in the member.
    m_clrFrame = static_cast<std::uint32_t>(zr::model::QColorToColorRef(chosen));
    m_frameColor->SetColor(m_clrFrame);
}

// On a margin fault the members already hold the entered values, but the edits keep the text as
// typed, because ShowMembers runs only on success.
bool CDlgSecItemSet::OnBnClickedOk()
{
    // Each press of OK registers the four margin edits again, so the set is emptied first.
    ClearCheckSet();
    for (QLineEdit* edit : m_margin)
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;
    m_strName = m_name->text();
    m_bShowFrame = m_showFrame->isChecked() ? 1 : 0;
    double margin[4] = {0, 0, 0, 0};
    for (int side = 0; side < 4; ++side)
        zr::ParseDouble(m_margin[side]->text(), margin[side]);
    // The call takes the array elements by reference and raises negative ones to 0, so the members
    // below receive the corrected values: -2 typed for Left is stored as 0.
    const int fault =
        zr::section::CheckInnerMargins(m_rcView, margin[kUp], margin[kLeft], margin[kDown], margin[kRight]);
    m_dMarginUp = margin[kUp];
    m_dMarginLeft = margin[kLeft];
    m_dMarginDown = margin[kDown];
    m_dMarginRight = margin[kRight];
    if (fault == 1) {
        zr::ZrMessageBox::Warning(
            Tr("The left and right boundary range is set too large!", "左右边界范围设置过大！"), QString(), this);
        return false;
    }
    if (fault == 2) {
        zr::ZrMessageBox::Warning(
            Tr("The upper and lower boundary range is set too large!", "上下边界范围设置过大！"), QString(), this);
        return false;
    }
    // Rewrites the edits from the members, so a margin that was raised to 0 is shown as it was
    // stored.
    ShowMembers();
    return true;
}

// The base accept, which closes the dialog, is reached only when the controls were taken without a
// fault.
void CDlgSecItemSet::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

namespace zr::section {

using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

// Left and right are judged first, so 1 is returned when both pairs are too large. On a view 20
// wide the limit is 10: 4 + 5.9 passes, while 4 + 6 fails because the sum must stay strictly below
// half. A rectangle of zero width has a limit of 0, so even zero margins are refused.
int CheckInnerMargins(const D2DBox& viewRect, double& up, double& left, double& down, double& right)
{
    for (double* margin : {&up, &left, &down, &right}) {
        if (*margin < 0.0)
            *margin = 0.0;
    }
    const double width = viewRect.xmax - viewRect.xmin;
    const double height = viewRect.ymax - viewRect.ymin;
    // Written so that a margin that is not finite fails as well.
    if (!(left + right < width / 2.0))
        return 1;
    if (!(up + down < height / 2.0))
        return 2;
    return 0;
}

void LoadSecItemSet(CDlgSecItemSet& dialog, const ParentName& view)
{
    dialog.m_strName = view.strName;
    dialog.m_bShowFrame = view.bShowFrame ? 1 : 0;
    dialog.m_clrFrame = static_cast<std::uint32_t>(view.clrFrame);
    // The whole rectangle is kept beside the four range values because CheckInnerMargins measures
    // the margins against it at OK. Up comes from ymin and Down from ymax, so y grows downwards
    // here.
    dialog.m_rcView = view.rcView;
    dialog.m_dRangeUp = view.rcView.ymin;
    dialog.m_dRangeLeft = view.rcView.xmin;
    dialog.m_dRangeDown = view.rcView.ymax;
    dialog.m_dRangeRight = view.rcView.xmax;
    dialog.m_dMarginUp = view.dUpMargin;
    dialog.m_dMarginLeft = view.dLeftMargin;
    dialog.m_dMarginDown = view.dDownMargin;
    dialog.m_dMarginRight = view.dRightMargin;
}

SecItemSetResult SecItemSetFromDialog(const CDlgSecItemSet& dialog)
{
    SecItemSetResult result;
    result.name = dialog.m_strName;
    result.showFrame = dialog.m_bShowFrame != 0;
    result.frameColor = dialog.m_clrFrame;
    // The box takes xmin, xmax, ymin, ymax, so the arguments run left, right, up, down, which is
    // not the order of ItemSetSide.
    result.margins = D2DBox(dialog.m_dMarginLeft, dialog.m_dMarginRight, dialog.m_dMarginUp, dialog.m_dMarginDown);
    return result;
}

namespace {

// The rectangle the view's layers are fitted in: its own less the insets.
D2DBox ItemInnerRect(const D2DBox& rect, const D2DBox& insets)
{
    // The insets are four distances, not a rectangle: x from 2 to 22 with 1 on the left and 3 on
    // the right gives 3 to 19.
    return D2DBox(rect.xmin + insets.xmin, rect.xmax - insets.xmax, rect.ymin + insets.ymin, rect.ymax - insets.ymax);
}

} // namespace

bool ApplySecItemSet(ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId, const SecItemSetResult& result)
{
    ParentName* view = page.GetViewById(viewId);
    if (!view)
        return false;
    // Declared outside the if so that it lives until the function returns and spans every change
    // below.
    std::unique_ptr<zr::MapEditScope> scope;
    if (doc)
        scope = std::make_unique<zr::MapEditScope>(doc);
    if (view->strName != result.name) {
        // A copy: the page writes the record's name before it looks for the
        // tree item under the old one.
        const QString oldName = view->strName;
        page.RenameView(oldName, viewId, result.name);
    }
    // The rename went through the page, so the record is fetched again by its id instead of
    // reusing the pointer from before it.
    view = page.GetViewById(viewId);
    view->bShowFrame = result.showFrame;
    view->clrFrame = static_cast<std::int32_t>(result.frameColor);
    // Copied before SetInnerFrame overwrites them: both the old inner rectangle and the history
    // entry need the previous margins.
    const D2DBox oldMargins = view->InnerFrame();
    const D2DBox from = ItemInnerRect(view->rcView, oldMargins);
    view->SetInnerFrame(result.margins);
    const D2DBox to = ItemInnerRect(view->rcView, result.margins);
    // Margins left as they were leave the layers where they are.
    if (from.xmin != to.xmin || from.xmax != to.xmax || from.ymin != to.ymin || from.ymax != to.ymax)
        page.RescaleView(viewId, from, to);
    // Recorded whether or not the margins changed, so a change of name or colour alone also adds a
    // call here.
    if (zr::model::CSecHTYStack* history = page.GetHistory())
        history->RecordViewFrame(viewId, oldMargins);
    if (doc)
        doc->SetModifiedFlag(true);
    return true;
}

} // namespace zr::section
