/*
 * Traces outlines on a section view and keeps two copies in step: the dialog's list in m_vecItems
 * and the objects on the section page. A capture fills m_vecPoints and the reference section,
 * PrepareNew turns these into proposed fields, and ReadFields with AcceptItem turns the fields
 * back into an item that Add or Modify puts into the list and then onto the page. The polyline and
 * polygon tools share this code and differ by m_kind, which picks texts, control ids, the fill
 * colour button and the view's edit mode. OpenSectionDigitDialog must set the view and page
 * pointers before OnInitDialog loads the list. The dialog owns neither of them, so the end of
 * either clears the pointers, and handlers test them before use.
 */
#include "section/dialogs/CDlgSecCreateOutline.h"

#include "app/resources/ZrIcons.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapContextMenu.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapMenuPopup.h"
#include "map/view/MapPickSession.h"
#include "map/view/ZrPageView.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSecSaveOutline.h"
#include "section/dialogs/SecCompoundRecord.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

using zr::model::D2DPoint;
using zr::section::SectionDigitCheck;
using zr::section::SectionDigitItem;
using zr::section::SectionOutlineKind;
using zr::section::Tr;

namespace {

// The leading number of a text ("0.2 mm" is 0.2), read the same whatever
// the user's locale; 0 when it has none.
double LeadingNumber(const QString& text)
{
    // An infinite or NaN result becomes 0 as well, so the line size stored in an item is a finite
    // number.
    const double v = zr::Atof(text);
    return std::isfinite(v) ? v : 0.0;
}

QColor ToQColor(std::int32_t ref) { return zr::model::ColorRefToQColor(ref); }

} // namespace

// The kind is fixed here for the life of the dialog. The two forms carry their own control ids,
// hence the paired numbers; the polyline form has no fill button, so m_fillColor stays null there
// and is tested before use.
CDlgSecCreateOutline::CDlgSecCreateOutline(SectionOutlineKind kind, QWidget* parent)
    : CZoralDialogEx(parent), m_kind(kind)
{
    const bool polygon = Polygon();
    setWindowTitle(polygon ? Tr("Create Section Polygon File", "创建剖面多边形文件")
                           : Tr("Create Polyline File", "创建多段线文件"));
    SetHelpPath(polygon ? QStringLiteral("help\\Zoral Help.chm::3DFolder\\CreateProfilePolygon.htm")
                        : QStringLiteral("help\\Zoral Help.chm::3DFolder\\CreateProfilePolylines.htm"));

    m_list = new QTreeWidget(this);
    SetControlId(m_list, polygon ? 2635 : 1626);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels(
        {Tr("Name", "名称"), polygon ? Tr("Polygon ID", "多边形编号") : Tr("Section Polyline Number", "剖面多段线编号"),
         Tr("Group Name", "组名"),
         polygon ? Tr("Number of Polygon Nodes", "多边形节点数") : Tr("Number of Polyline Nodes", "多段线节点数")});
    for (int c = 0; c < 4; ++c)
        m_list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setMinimumWidth(420);

    m_sectionMap = new QLineEdit(this);
    SetControlId(m_sectionMap, 2643);
    m_sectionMap->setReadOnly(true);
    m_name = new QLineEdit(this);
    SetControlId(m_name, polygon ? 2637 : 2665);
    m_group = new QComboBox(this);
    SetControlId(m_group, polygon ? 2644 : 2667);
    m_group->setEditable(true);
    // Enter in the box must not add an entry by itself: the entries mirror m_vecGroups and are
    // written by FillGroupCombo alone.
    m_group->setInsertPolicy(QComboBox::NoInsert);
    m_group->setToolTip(Tr("Outlines of one group on different sections form one body",
                           "不同剖面上同一组的轮廓组成一个地质体"));
    m_lineColor = new zr::ZrColorButton(this);
    SetControlId(m_lineColor, polygon ? 2639 : 1732);
    m_lineColor->setToolTip(Tr("Line Color", "线颜色"));
    if (polygon) {
        m_fillColor = new zr::ZrColorButton(this);
        SetControlId(m_fillColor, 2638);
        m_fillColor->setToolTip(Tr("Fill Color", "填充颜色"));
    }
    m_lineSize = new QLineEdit(this);
    SetControlId(m_lineSize, polygon ? 2641 : 1717);
    m_lineSize->setToolTip(Tr("Line width in millimetres", "线宽（毫米）"));
    m_nodes = new QLineEdit(this);
    SetControlId(m_nodes, polygon ? 1718 : 2668);
    m_nodes->setReadOnly(true);

    auto* form = new QGridLayout;
    int row = 0;
    // Appends one labelled row to the form. The row counter moves with each call, so the polygon's
    // extra fill colour row pushes the later rows down without fixed row numbers.
    const auto put = [&](const QString& label, QWidget* field) {
        auto* text = new QLabel(label, this);
        text->setBuddy(field);
        form->addWidget(text, row, 0);
        form->addWidget(field, row, 1);
        ++row;
    };
    put(Tr("Section Map Name", "剖面图名称"), m_sectionMap);
    put(polygon ? Tr("Polygon Name", "多边形名称") : Tr("Polyline Name", "多段线名称"), m_name);
    put(Tr("Group Name", "组名"), m_group);
    if (polygon)
        put(Tr("Fill Color", "填充颜色"), m_fillColor);
    put(Tr("Line Color", "线颜色"), m_lineColor);
    put(Tr("Line Size", "线宽"), m_lineSize);
    put(polygon ? Tr("Number of Polygon Nodes", "多边形节点数") : Tr("Number of Polyline Nodes", "多段线节点数"),
        m_nodes);
    form->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    // ActionRole buttons neither accept nor reject the dialog, so the tool stays open after each
    // command and the clicked signals are connected one by one below.
    const auto button = [&](int id, const QString& text, const QString& tip, const QIcon& icon) {
        QPushButton* b = buttons->addButton(text, QDialogButtonBox::ActionRole);
        SetControlId(b, id);
        b->setToolTip(tip);
        b->setIcon(icon);
        // Otherwise a button that gets the focus would take over Enter from Add, the default
        // button.
        b->setAutoDefault(false);
        return b;
    };
    const auto themed = zr::ThemedIcon;
    QPushButton* interaction =
        button(polygon ? 2640 : 2669, Tr("Interaction", "交互"),
               Tr("Click the points on a section of the map", "在剖面图的一个剖面上点选节点"),
               zr::OwnIcon(QStringLiteral("cursor-crosshair")));
    QPushButton* add = button(2265, Tr("Add", "添加"), Tr("Add the captured outline", "添加采集的轮廓"),
                              themed("list-add", QStyle::SP_FileDialogNewFolder));
    add->setDefault(true);
    QPushButton* modify = button(2266, Tr("Modify", "修改"), Tr("Change the chosen row's outline", "修改所选行的轮廓"),
                                 themed("document-edit", QStyle::SP_FileDialogDetailedView));
    QPushButton* remove = button(2267, Tr("Delete", "删除"), Tr("Delete the chosen row's outline", "删除所选行的轮廓"),
                                 themed("edit-delete", QStyle::SP_TrashIcon));
    QPushButton* save = button(polygon ? 2642 : 2671,
                               polygon ? Tr("Save Polygon File", "保存多边形文件") : Tr("Save Polyline File", "保存多段线文件"),
                               Tr("Write outlines of the map to a file", "将图中的轮廓写入文件"),
                               themed("document-save", QStyle::SP_DialogSaveButton));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(Tr("Close", "关闭"));
    close->setToolTip(Tr("Close the tool; the outlines stay in the map", "关闭工具，轮廓保留在图中"));
    close->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(fields, 1);
    lower->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(lower);

    // itemClicked comes from the user's mouse, not from setCurrentItem. FillItemList can therefore
    // restore the current row without reloading the fields from it.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnClickItemList(m_list->indexOfTopLevelItem(item)); });
    // Choosing an entry can raise both this signal and the next one. The handler only copies the
    // group's colours, so running twice gives the same result.
    connect(m_group, &QComboBox::currentIndexChanged, this, [this](int) { OnGroupNameChange(); });
    connect(m_group, &QComboBox::editTextChanged, this, [this](const QString&) { OnGroupNameChange(); });
    connect(m_lineColor, &QPushButton::clicked, this, [this] { OnBnClickedLineColor(); });
    if (m_fillColor)
        connect(m_fillColor, &QPushButton::clicked, this, [this] { OnBnClickedFillColor(); });
    connect(interaction, &QPushButton::clicked, this, [this] { OnBnClickedInteraction(); });
    connect(add, &QPushButton::clicked, this, [this] { OnBnClickedAdd(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnBnClickedModify(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnBnClickedDelete(); });
    connect(save, &QPushButton::clicked, this, [this] { OnBnClickedSaveFile(); });
    // reject() ends in the overridden done(), which releases the view and schedules the deletion.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// After done() has run m_closing is set and nothing is left to release. Otherwise the pick session
// is abandoned here, because its request holds callbacks that use this object.
CDlgSecCreateOutline::~CDlgSecCreateOutline()
{
    // Deleted without closing (another tool of the view took its place): the
    // view must not stay in the capture state.
    if (m_closing)
        return;
    zr::MapPickSession::Instance().Abandon(*this);
    if (m_pSecView)
        SetViewCapture(false, false);
}

// ---- start -------------------------------------------------------------------

void CDlgSecCreateOutline::OnInitDialog()
{
    // Shows the colours the members start with; they stay until a row, a known group or a colour
    // button changes them.
    ShowColors();
    m_lineSize->setText(QStringLiteral("0.1"));
    // Cleared first so that without a page the list and the groups come out empty instead of
    // keeping earlier rows.
    m_vecItems.clear();
    if (m_pSecMap)
        m_vecItems = zr::section::LoadSectionDigitItems(*m_pSecMap, m_kind);
    // The groups are derived from the loaded items, so the items must be read first.
    // FillGroupCombo and FillItemList then show what the two vectors hold.
    m_vecGroups = zr::section::GroupsOfDigitItems(m_vecItems);
    m_nSelItem = -1;
    FillGroupCombo();
    FillItemList();
}

void CDlgSecCreateOutline::FillGroupCombo()
{
    // Clearing and refilling changes the index and the text. Unblocked, each change would reach
    // OnGroupNameChange and could replace colours the user has just chosen.
    const QSignalBlocker block(m_group);
    const QString text = m_group->currentText();
    m_group->clear();
    for (const zr::section::SectionDigitGroup& g : m_vecGroups)
        m_group->addItem(g.name);
    // Adding the first entry to an empty combo box selects it. The selection is removed before the
    // saved text is put back, since changing the index also rewrites the edit text.
    m_group->setCurrentIndex(-1);
    m_group->setEditText(text);
}

// Rebuilds the rows from m_vecItems in the same order, so a row number is also an index into the
// vector. The handlers rely on this when they use m_nSelItem.
void CDlgSecCreateOutline::FillItemList()
{
    m_list->clear();
    for (const SectionDigitItem& item : m_vecItems) {
        auto* row = new QTreeWidgetItem(m_list, QStringList{item.sectionMapName, item.name, item.group,
                                                            QString::number(item.points.size())});
        for (int c = 0; c < 4; ++c)
            row->setTextAlignment(c, Qt::AlignCenter);
    }
    // The index may be -1 (nothing chosen) or equal to the row count after the last row was
    // deleted; no row is made current in either case.
    if (m_nSelItem >= 0 && m_nSelItem < m_list->topLevelItemCount()) {
        QTreeWidgetItem* current = m_list->topLevelItem(m_nSelItem);
        m_list->setCurrentItem(current);
        m_list->scrollToItem(current);
    }
}

void CDlgSecCreateOutline::ShowColors()
{
    m_lineColor->SetColor(std::uint32_t(m_clrLine));
    if (m_fillColor)
        m_fillColor->SetColor(std::uint32_t(m_clrFill));
}

// ---- the fields ------------------------------------------------------------------

void CDlgSecCreateOutline::OnClickItemList(int row)
{
    if (row < 0 || row >= int(m_vecItems.size()))
        return;
    // Selects the row that Modify and Delete act on. The view id and points are taken over with
    // the visible fields, so Modify can change just a name or a colour without a new capture.
    m_nSelItem = row;
    const SectionDigitItem& item = m_vecItems[std::size_t(row)];
    m_sectionMap->setText(item.sectionMapName);
    m_nViewId = item.viewId;
    m_name->setText(item.name);
    {
        // An item's own colours may differ from its group's. The group handler is kept out, and
        // the item's colours are set below.
        const QSignalBlocker block(m_group);
        m_group->setEditText(item.group);
    }
    m_clrLine = item.lineColor;
    m_clrFill = item.fillColor;
    ShowColors();
    m_lineSize->setText(zr::section::PlainNumberText(item.lineSize));
    m_nodes->setText(QString::number(item.points.size()));
    m_vecPoints = item.points;
}

// A text that matches no group leaves the current colours alone, so a new group starts with
// whatever the buttons show. While typing, the colours change as soon as the text matches a known
// group.
void CDlgSecCreateOutline::OnGroupNameChange()
{
    const QString text = m_group->currentText();
    if (text.isEmpty())
        return;
    const int g = zr::section::FindDigitGroup(m_vecGroups, text);
    if (g < 0)
        return;
    m_clrLine = m_vecGroups[std::size_t(g)].lineColor;
    m_clrFill = m_vecGroups[std::size_t(g)].fillColor;
    ShowColors();
}

void CDlgSecCreateOutline::OnBnClickedLineColor()
{
    // A cancelled or invalid choice keeps the old colour. A new one lives in the dialog only: the
    // page gets it with the next Add or Modify, where ReadFields compares it with the group's
    // colour.
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(ToQColor(m_clrLine), chosen, nullptr) || !chosen.isValid())
        return;
    m_clrLine = zr::model::QColorToColorRef(chosen);
    ShowColors();
}

void CDlgSecCreateOutline::OnBnClickedFillColor()
{
    // Works like the line colour. Its button exists for polygons only.
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(ToQColor(m_clrFill), chosen, nullptr) || !chosen.isValid())
        return;
    m_clrFill = zr::model::QColorToColorRef(chosen);
    ShowColors();
}

// ---- capturing -----------------------------------------------------------------

void CDlgSecCreateOutline::SetViewCapture(bool capturing, bool done)
{
    // The one place that maps the capture to the view's edit mode: capturing gives Polygon or
    // Polyline, a finished or cancelled capture the matching Done mode, and closing the tool gives
    // None. `done` has no effect while `capturing` is true.
    if (!m_pSecView)
        return;
    using zr::SecEditMode;
    if (capturing)
        m_pSecView->SetEditMode(Polygon() ? SecEditMode::Polygon : SecEditMode::Polyline);
    else if (done)
        m_pSecView->SetEditMode(Polygon() ? SecEditMode::PolygonDone : SecEditMode::PolylineDone);
    else
        m_pSecView->SetEditMode(SecEditMode::None);
}

bool CDlgSecCreateOutline::OnBnClickedInteraction()
{
    if (!m_pSecView || !m_pSecMap)
        return false;
    // The old points go before the new capture starts. If it is cancelled, m_vecPoints stays empty
    // and ReadFields refuses Add and Modify until another capture completes or a row is clicked.
    m_vecPoints.clear();
    m_pRefLayer = nullptr;
    m_pSecView->SetMouseMode(zr::secmode::kPlain);
    m_pSecView->SetSelectKind(zr::SecSelectKind::Cursor);
    // The view enters its capture state before the session starts; showEvent later recognises an
    // unfinished capture by this edit mode.
    SetViewCapture(true, false);
    return StartCapture();
}

bool CDlgSecCreateOutline::AcceptCapturePoint(const D2DPoint& p, bool first)
{
    // Only the first point has to hit a section. Later points are accepted wherever they lie, so
    // an outline may run beyond the section it started in.
    if (!first)
        return true;
    zr::model::CBaseGroup* section = m_pSecMap ? m_pSecMap->PickLineSectionAt(p) : nullptr;
    // A refused click leaves m_pRefLayer as it was, and the next click is tested as a first point
    // again.
    if (!section)
        return false;
    m_pRefLayer = section;
    return true;
}

// Runs the menu and applies the choice on the dialog's side before returning it; the caller in
// StartCapture then translates it for the pick session. Both sides must learn of it, since the
// session holds the clicked points and the dialog the reference section and the view's state.
SectionCaptureChoice CDlgSecCreateOutline::OnCaptureRightButton(QPoint globalPos)
{
    using View = zr::CDlgSecView;
    zr::MapMenu menu;
    menu.push_back(zr::MapMenuCommand(View::kMenuDigitiseComplete, "Complete", "完成"));
    menu.push_back(zr::MapMenuCommand(View::kMenuDigitiseCancel, "Cancel", "取消"));
    menu.push_back(zr::MapMenuCommand(View::kMenuDigitiseBack, "Back", "回退"));
    menu.push_back(zr::MapMenuCommand(View::kMenuDigitiseClear, "Clear All Points", "清除所有点"));
    // The dialog is hidden during a capture, so the view is the menu's parent; the dialog serves
    // only when there is no view.
    QWidget* parent = m_pSecView ? static_cast<QWidget*>(m_pSecView.data()) : this;
    SectionCaptureChoice choice = SectionCaptureChoice::None;
    switch (zr::RunMapMenu(menu, globalPos, parent)) {
    case View::kMenuDigitiseComplete:
        choice = SectionCaptureChoice::Complete;
        break;
    case View::kMenuDigitiseCancel:
        choice = SectionCaptureChoice::Cancel;
        break;
    case View::kMenuDigitiseBack:
        choice = SectionCaptureChoice::Back;
        break;
    case View::kMenuDigitiseClear:
        choice = SectionCaptureChoice::ClearAll;
        break;
    default:
        break;
    }
    ApplyCaptureChoice(choice);
    return choice;
}

// Handles the dialog's own state only. The points being clicked are held by the pick session and
// reach m_vecPoints on completion.
void CDlgSecCreateOutline::ApplyCaptureChoice(SectionCaptureChoice choice)
{
    switch (choice) {
    case SectionCaptureChoice::Cancel:
        m_vecPoints.clear();
        m_pRefLayer = nullptr;
        SetViewCapture(false, true);
        break;
    case SectionCaptureChoice::Back:
        if (!m_vecPoints.empty())
            m_vecPoints.pop_back();
        // Without points there is no reference section either; the next first point or the
        // completion sets it again.
        if (m_vecPoints.empty())
            m_pRefLayer = nullptr;
        break;
    case SectionCaptureChoice::ClearAll:
        m_vecPoints.clear();
        m_pRefLayer = nullptr;
        break;
    // Complete is left to OnCaptureCompleted, which receives the final points from the session. A
    // dismissed menu changes nothing.
    case SectionCaptureChoice::Complete:
    case SectionCaptureChoice::None:
        break;
    }
}

// Describes the capture to the pick session and hands it over. The callbacks capture `this`, so
// the session must be abandoned before the dialog is gone; done() and the destructor both see to
// that.
bool CDlgSecCreateOutline::StartCapture()
{
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Polyline;
    request.instruction =
        Polygon() ? Tr("Click the left mouse button to add a polygon, and click the right mouse button to finish!",
                       "单击鼠标左键添加多边形，单击鼠标右键结束！")
                  : Tr("Click the left mouse button to add a polyline, and click the right mouse button to finish!",
                       "单击鼠标左键添加多段线，单击鼠标右键结束！");
    request.view = m_pSecView.data();
    request.end = zr::MapPickEnd::RightRelease;
    request.escTakesBackPoint = true;
    // "First" is judged by the points the view holds now, not by a flag. When they have all been
    // taken back or cleared, the next click must hit a section again.
    request.acceptPoint = [this](const D2DPoint& p, zr::ZrPageView& view) {
        return AcceptCapturePoint(p, view.PickedPoints().empty());
    };
    // OnCaptureRightButton has already updated the dialog; the value returned here tells the
    // session what to do with its own points.
    request.rightButton = [this](QPoint globalPos, const std::vector<D2DPoint>&, zr::ZrPageView&) {
        switch (OnCaptureRightButton(globalPos)) {
        case SectionCaptureChoice::Complete:
            return zr::MapPickRightChoice::Complete;
        case SectionCaptureChoice::Cancel:
            return zr::MapPickRightChoice::Cancel;
        case SectionCaptureChoice::Back:
            return zr::MapPickRightChoice::Back;
        case SectionCaptureChoice::ClearAll:
            // The session empties its points and picking goes on.
            return zr::MapPickRightChoice::Continue;
        case SectionCaptureChoice::None:
            break;
        }
        return zr::MapPickRightChoice::Keep;
    };
    request.completed = [this](const std::vector<D2DPoint>& points, zr::ZrPageView&) { OnCaptureCompleted(points); };
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

void CDlgSecCreateOutline::OnCaptureCompleted(const std::vector<D2DPoint>& points)
{
    m_vecPoints = points;
    // The Done mode is set before show(), so that showEvent does not take this for a capture ended
    // by Esc.
    SetViewCapture(false, true);
    // The reference section is the one under the first point, whatever
    // points were taken back on the way.
    m_pRefLayer = (m_pSecMap && !points.empty()) ? m_pSecMap->PickLineSectionAt(points.front()) : nullptr;
    show();
    // Needs the reference section and m_vecPoints set above. With no section under the first point
    // it returns at once and the fields keep their earlier contents.
    PrepareNew();
}

// Proposes values for a new outline on the reference section. m_nViewId is set first because the
// section name and the group proposal are both worked out from it.
void CDlgSecCreateOutline::PrepareNew()
{
    if (!m_pRefLayer || !m_pSecMap)
        return;
    m_nViewId = m_pRefLayer->GetViewId();
    m_sectionMap->setText(zr::section::SectionDigitMapName(*m_pSecMap, m_nViewId));
    m_name->setText(zr::section::ProposeDigitName(m_vecItems, m_kind));
    {
        // Blocked so that the colours are looked up once, by the explicit call below. That call is
        // needed in any case, because setting a text equal to the present one emits no signal.
        const QSignalBlocker block(m_group);
        m_group->setEditText(zr::section::ProposeDigitGroup(m_vecItems, m_vecGroups, m_nViewId));
    }
    m_nodes->setText(QString::number(m_vecPoints.size()));
    OnGroupNameChange();
}

// On the first show the edit mode is None, and after a completed capture it is a Done mode, so the
// branch is passed over both times.
void CDlgSecCreateOutline::showEvent(QShowEvent* event)
{
    // Shown again after a capture ended by Esc: the view leaves its capture.
    if (m_pSecView && (m_pSecView->EditMode() == zr::SecEditMode::Polygon ||
                       m_pSecView->EditMode() == zr::SecEditMode::Polyline))
        SetViewCapture(false, true);
    CZoralDialogEx::showEvent(event);
}

// ---- add, modify, delete ----------------------------------------------------------

bool CDlgSecCreateOutline::ReadFields(SectionDigitItem& item)
{
    // The check set is rebuilt on each call; without clearing it the controls would be registered
    // again with every Add or Modify.
    ClearCheckSet();
    AddCheckEditBox(m_sectionMap, kTextNotEmpty, true);
    AddCheckEditBox(m_name, kTextNotEmpty, true);
    AddCheckComboBox(m_group, kTextNotEmpty, true);
    AddCheckEditBox(m_lineSize, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // Empty when nothing was captured, or when a new capture was started and then cancelled.
    if (m_vecPoints.empty()) {
        zr::ZrMessageBox::Warning(Polygon() ? Tr("No polygon added!", "没有添加多边形！")
                                            : Tr("No section polyline added!", "没有添加剖面多段线！"),
                                  QString(), this);
        return false;
    }
    // The view id comes from the last completed capture or the last clicked row, whichever came
    // later. Modify can move an outline to another section this way.
    item.viewId = m_nViewId;
    item.sectionMapName = m_sectionMap->text();
    item.name = m_name->text();
    item.group = m_group->currentText();
    item.lineSize = LeadingNumber(m_lineSize->text());
    item.points = m_vecPoints;
    if (item.name.contains(QLatin1Char(',')) || item.group.contains(QLatin1Char(','))) {
        // The outline files separate their fields with commas: such a name
        // would shift the fields of every reader.
        zr::ZrMessageBox::Warning(
            Tr("The name and the group name must not contain \",\"!", "名称和组名不能包含“,”！"), QString(), this);
        return false;
    }

    // Groups are touched only after the text and point checks, so a group name with a comma never
    // enters m_vecGroups.
    const int g = zr::section::FindDigitGroup(m_vecGroups, item.group);
    if (g < 0) {
        // The first use of a name defines the group's colours. The box is refilled so that its
        // entries keep matching m_vecGroups, and it keeps the typed text.
        m_vecGroups.push_back({item.group, m_clrFill, m_clrLine});
        FillGroupCombo();
    } else {
        zr::section::SectionDigitGroup& known = m_vecGroups[std::size_t(g)];
        // The fill colour counts for polygons only: a polyline has no button for it, so a
        // difference there would raise a question the user could not understand.
        const bool differs = known.lineColor != m_clrLine || (Polygon() && known.fillColor != m_clrFill);
        if (differs) {
            const bool replace = zr::ZrMessageBox::AskYesNo(
                Tr("The group (%1) color you set is different from last time. Do you want to replace it?",
                   "您设置的组（%1）颜色与上次不同，是否替换？")
                    .arg(known.name),
                QStringLiteral("Tip!"), this);
            // Yes changes the colours remembered for the group, while items already in m_vecItems
            // keep theirs. No puts the group's colours back into the dialog. For example, with a
            // red group and a blue button, No stores this item as red.
            if (replace) {
                known.lineColor = m_clrLine;
                known.fillColor = m_clrFill;
            } else {
                m_clrLine = known.lineColor;
                m_clrFill = known.fillColor;
                ShowColors();
            }
        }
    }
    // Read after the question above, which may have changed both colours.
    item.lineColor = m_clrLine;
    item.fillColor = m_clrFill;
    return true;
}

// `skip` is the row left out of the comparison. Add passes -1, as the new item has no row yet;
// Modify passes its own row, which would otherwise clash with its unchanged name or group.
bool CDlgSecCreateOutline::AcceptItem(const SectionDigitItem& item, int skip)
{
    switch (zr::section::CheckSectionDigitItem(m_vecItems, item, skip)) {
    case SectionDigitCheck::Ok:
        return true;
    case SectionDigitCheck::NameTaken:
        zr::ZrMessageBox::Warning(
            (Polygon() ? Tr("Polygon(%1) already exists!", "多边形（%1）已存在！")
                       : Tr("section polyline(%1) already exists.", "剖面多段线（%1）已存在。"))
                .arg(item.name),
            QString(), this);
        return false;
    case SectionDigitCheck::GroupTaken:
        zr::ZrMessageBox::Warning(
            (Polygon() ? Tr("A section can only create one polygon of group(%1).", "一个剖面只能创建一个组（%1）的多边形。")
                       : Tr("A section can only create one polyline of group(%1).",
                            "一个剖面只能创建一个组（%1）的多段线。"))
                .arg(item.group),
            QString(), this);
        return false;
    case SectionDigitCheck::NoPoints:
    case SectionDigitCheck::Comma:
    case SectionDigitCheck::NoView:
        // Told by ReadFields already.
        return false;
    }
    // Reached only for a value that matches none of the cases; it counts as refused.
    return false;
}

// Callers run this after both the list and the page are updated, so the redraw shows the finished
// change.
void CDlgSecCreateOutline::PageChanged()
{
    if (!m_pSecView)
        return;
    if (zr::CSecDoc* doc = m_pSecView->GetSecDoc())
        doc->SetModifiedFlag(true);
    m_pSecView->RefreshView(true);
}

bool CDlgSecCreateOutline::OnBnClickedAdd()
{
    // Nothing is changed in the list or on the page until both checks have passed.
    SectionDigitItem item;
    if (!ReadFields(item) || !AcceptItem(item, -1))
        return false;
    m_vecItems.push_back(item);
    // The new outline becomes the current row, so a Modify straight after Add acts on it. With
    // three rows before, the new index is 3.
    m_nSelItem = int(m_vecItems.size()) - 1;
    FillItemList();
    if (m_pSecMap) {
        // The edit scope needs a document and is left empty without one. It closes at the end of
        // this block, before PageChanged redraws the view.
        std::optional<zr::MapEditScope> scope;
        if (m_pSecView && m_pSecView->GetSecDoc())
            scope.emplace(m_pSecView->GetSecDoc());
        zr::section::PutSectionDigitItem(*m_pSecMap, item, m_kind, m_pSecMap->GetHistory());
    }
    PageChanged();
    return true;
}

bool CDlgSecCreateOutline::OnBnClickedModify()
{
    // The index can be out of range: -1 before a row is chosen, or one past the end after the last
    // row was deleted.
    if (m_nSelItem < 0 || m_nSelItem >= int(m_vecItems.size()))
        return false;
    SectionDigitItem item;
    if (!ReadFields(item) || !AcceptItem(item, m_nSelItem))
        return false;
    SectionDigitItem& row = m_vecItems[std::size_t(m_nSelItem)];
    // `row` refers to the list entry that is overwritten just below. The old name and view id are
    // the key to the outline on the page, so they are copied first.
    const QString oldName = row.name;
    const int oldView = row.viewId;
    row = item;
    FillItemList();
    if (m_pSecMap) {
        // Declared before the history group, so the group is closed first and the edit scope after
        // it.
        std::optional<zr::MapEditScope> scope;
        if (m_pSecView && m_pSecView->GetSecDoc())
            scope.emplace(m_pSecView->GetSecDoc());
        // From the row's own section to the section of the last capture;
        // a move between two layers is one undo step.
        zr::section::SecHistoryGroup step(m_pSecMap->GetHistory());
        zr::section::ReplaceSectionDigitItem(*m_pSecMap, oldView, oldName, item, m_kind, m_pSecMap->GetHistory());
    }
    PageChanged();
    return true;
}

bool CDlgSecCreateOutline::OnBnClickedDelete()
{
    if (m_nSelItem < 0 || m_nSelItem >= int(m_vecItems.size()))
        return false;
    // A copy, not a reference: erasing the entry would leave a reference pointing at another item,
    // and the name and view id are still needed for the page.
    const SectionDigitItem removed = m_vecItems[std::size_t(m_nSelItem)];
    // m_nSelItem is kept, so the row that moves up becomes current. Of rows 0 to 2, deleting row 1
    // makes the former row 2 current; deleting row 2 leaves the index at 2 with two rows, and no
    // row is current.
    m_vecItems.erase(m_vecItems.begin() + m_nSelItem);
    FillItemList();
    if (m_pSecMap) {
        std::optional<zr::MapEditScope> scope;
        if (m_pSecView && m_pSecView->GetSecDoc())
            scope.emplace(m_pSecView->GetSecDoc());
        // The row's own section, not the one of the last capture or click.
        zr::section::RemoveSectionDigitItem(*m_pSecMap, removed.viewId, removed.name, m_kind, m_pSecMap->GetHistory());
    }
    PageChanged();
    return true;
}

void CDlgSecCreateOutline::OnBnClickedSaveFile()
{
    // The page itself is passed, not m_vecItems, so the save dialog works from what the map holds.
    if (m_pSecMap)
        zr::section::RunSectionOutlineSave(*m_pSecMap, m_kind, this);
}

// ---- closing -------------------------------------------------------------------

void CDlgSecCreateOutline::done(int result)
{
    // Closing can be asked for more than once, for example when the view goes after the user
    // pressed Close. Only the first call releases the view and schedules the deletion.
    if (m_closing)
        return;
    m_closing = true;
    // The session is ended first, so that no capture callback arrives while the view is being
    // reset or after the dialog has closed.
    zr::MapPickSession::Instance().Abandon(*this);
    if (m_pSecView) {
        SetViewCapture(false, false);
        m_pSecView->RefreshView(true);
    }
    CZoralDialogEx::done(result);
    // Freed from the view's tool slot by its guarded pointer.
    deleteLater();
}

// ---- the twins -------------------------------------------------------------------

CDlgSecCreateLine::CDlgSecCreateLine(QWidget* parent) : CDlgSecCreateOutline(SectionOutlineKind::Polyline, parent) {}

// Passing the kind to the base is all that separates the twins; the base constructor builds the
// matching form from it.
CDlgSecCreatePolygon::CDlgSecCreatePolygon(QWidget* parent)
    : CDlgSecCreateOutline(SectionOutlineKind::Polygon, parent)
{
}

namespace zr::section {

// The window is the dialog's Qt parent, but normally the dialog frees itself through done(). The
// caller gets a pointer it does not own and that is valid only while the tool is open.
CDlgSecCreateOutline* OpenSectionDigitDialog(zr::CDlgSecView& view, SectionOutlineKind kind)
{
    // Above the view's window rather than inside the view: a view being
    // destroyed must not delete a tool that still speaks to it. The tool
    // is rejected when the view or its document goes.
    QWidget* window = view.window();
    CDlgSecCreateOutline* dialog = kind == SectionOutlineKind::Polygon
                                       ? static_cast<CDlgSecCreateOutline*>(new CDlgSecCreatePolygon(window))
                                       : static_cast<CDlgSecCreateOutline*>(new CDlgSecCreateLine(window));
    // Both pointers are set before OnInitDialog, which reads the outlines from the page and would
    // show an empty list without it.
    dialog->m_pSecView = &view;
    dialog->m_pSecMap = view.GetSectionMap();
    // A widget announces its end while its guarded pointers still point to
    // it: the tool lets go of view and page before it is rejected.
    QObject::connect(&view, &QObject::destroyed, dialog, [dialog] {
        // With the view pointer null, done() and the destructor skip resetting and redrawing a
        // view that is being destroyed. The dialog is the connection's context, so Qt drops the
        // connection if the dialog goes first.
        dialog->m_pSecView = nullptr;
        dialog->m_pSecMap = nullptr;
    });
    if (zr::CSecDoc* doc = view.GetSecDoc())
        QObject::connect(doc, &QObject::destroyed, dialog, [dialog] { dialog->m_pSecMap = nullptr; });
    // Set up after the connections above, so that the pointers are cleared before the rejection
    // brings the dialog to done().
    zr::RejectDialogWhenGone(*dialog, {&view, view.GetSecDoc()});
    // The view keeps one modeless tool: the one waiting goes.
    view.BeginPlacement(dialog, false);
    // Follows BeginPlacement, so the modes set here replace whatever the previous tool left in the
    // view.
    view.SetMouseMode(zr::secmode::kPlain);
    view.SetEditMode(zr::SecEditMode::None);
    dialog->OnInitDialog();
    dialog->show();
    return dialog;
}

} // namespace zr::section
