// The vector layer dialogs' shared form and handlers: file batch, groups,
// section rows, colour, preview and the layer built on OK.
#include "scene3d/dialogs/CDlg3DVectorBase.h"

#include "app/CMainFrame.h"
#include "app/resources/ZrIcons.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/C3DVectorPlane.h"
#include "scene3d/vector/SectionVectorReaders.h"
#include "scene3d/view/CChart3DPreview.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::C3DVectorBody;
using zr::scene3d::C3DVectorPlane;

namespace {

// Rows count from 0 and the shown numbers from 1, so row 2 reads "3", or "->3" when it is the
// current row.
QString VectorRowNumber(int row, bool current)
{
    return current ? QStringLiteral("->%1").arg(row + 1) : QString::number(row + 1);
}

// The flags leave out Qt::ItemIsEditable, so a cell can be selected but not typed into. The caller
// hands the item to setItem, and the table then owns it.
QTableWidgetItem* VectorCell(const QString& text, Qt::Alignment align)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// Only creates, places and connects the widgets. The combo texts and the layer's data come later
// in OnInitDialog, once the opener has set the scene and layer. The kind is copied, but its texts
// are plain pointers that must outlive the dialog: OnBrowse and OnOK still read m_kind.
CDlg3DVectorBase::CDlg3DVectorBase(const Vector3DDialogKind& kind, QWidget* parent)
    : CZoralDialogEx(parent), m_kind(kind)
{
    setWindowTitle(Tr(kind.captionEn, kind.captionZh));
    SetHelpPath(QString::fromLatin1(kind.helpTopic));

    const QString fileLabel = Tr(kind.fileLabelEn, kind.fileLabelZh);
    m_fileEdit = zr::scene3d::Make3DEdit(
        this, kind.polygons ? Tr("The section polygon files read", "已读入的剖面多边形文件")
                            : Tr("The section polyline files read", "已读入的剖面多段线文件"),
        kind.fileEditId);
    // ReadFiles writes this text and OnOK takes a new layer's name from it, so the user may not
    // type here.
    m_fileEdit->setReadOnly(true);
    m_browse = zr::scene3d::Make3DBrowseButton(
        this, kind.polygons ? Tr("Choose one or more section polygon files", "选择一个或多个剖面多边形文件")
                            : Tr("Choose one or more section polyline files", "选择一个或多个剖面多段线文件"),
        kBrowse);
    m_browse->setIcon(zr::ThemedIcon("document-open", QStyle::SP_DialogOpenButton));

    m_interpolate = new QComboBox(this);
    m_interpolate->setToolTip(Tr("Join consecutive sections, or show each section by itself",
                                 "连接相邻剖面，或逐个显示剖面"));
    SetControlId(m_interpolate, kInterpolate);
    m_smooth = new QComboBox(this);
    SetControlId(m_smooth, kSmooth);
    m_groupCombo = new QComboBox(this);
    m_groupCombo->setToolTip(kind.polygons ? Tr("The body whose sections are listed", "列出其剖面的地质体")
                                           : Tr("The surface whose sections are listed", "列出其剖面的面"));
    SetControlId(m_groupCombo, kind.groupComboId);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("The colour of the chosen group", "所选组的颜色"));
    // Qt makes push buttons in a dialog auto-default, and Enter could then press this one instead
    // of OK.
    m_colorButton->setAutoDefault(false);
    SetControlId(m_colorButton, kind.colorButtonId);

    // Column 0 holds the position and the current-row mark; columns 1 and 2 describe the section.
    // FillList, OnUp and OnDown depend on this layout.
    m_list = new QTableWidget(0, 3, this);
    m_list->setHorizontalHeaderLabels(
        {Tr("Interpolation Order", "插值顺序"), Tr("Polygon ID", "多边形编号"), Tr("section Map", "剖面图")});
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Column 0 already shows the row numbers, so the table's own row header would repeat them.
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    zr::scene3d::SetTableColumnWidths(*m_list, {80, 120, 120});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setMinimumSize(460, 240);
    SetControlId(m_list, kind.listId);

    m_up = new QPushButton(QStringLiteral("↑"), this);
    m_up->setToolTip(Tr("Move the current section up in the joining order", "将当前剖面在连接顺序中上移"));
    m_down = new QPushButton(QStringLiteral("↓"), this);
    m_down->setToolTip(Tr("Move the current section down in the joining order", "将当前剖面在连接顺序中下移"));
    m_delete = new QPushButton(Tr("Delete", "删除"), this);
    m_delete->setIcon(zr::ThemedIcon("list-remove", QStyle::SP_TrashIcon));
    m_delete->setToolTip(Tr("Leave the current section out", "删除当前剖面"));
    m_previewButton = new QPushButton(Tr("Preview", "预览"), this);
    m_previewButton->setIcon(zr::ThemedIcon("view-refresh", QStyle::SP_BrowserReload));
    m_previewButton->setToolTip(Tr("Show the result in the picture", "在预览图中显示结果"));
    SetControlId(m_up, kUp);
    SetControlId(m_down, kDown);
    SetControlId(m_delete, kDelete);
    SetControlId(m_previewButton, kPreviewButton);
    for (QPushButton* b : {m_up, m_down, m_delete, m_previewButton})
        b->setAutoDefault(false);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(420, 360);
    SetControlId(frame, kPreviewArea);
    m_preview = new zr::scene3d::CChart3DPreview(this);
    m_preview->PlaceOn(frame);

    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QGridLayout;
    form->addWidget(label(fileLabel, m_fileEdit), 0, 0);
    form->addWidget(m_fileEdit, 0, 1, 1, 2);
    form->addWidget(m_browse, 0, 3);
    form->addWidget(label(Tr("Interpolate?", "是否插值？"), m_interpolate), 1, 0);
    form->addWidget(m_interpolate, 1, 1, 1, 3);
    // Smoothing is kept with the layer but not offered.
    m_smoothLabel = label(Tr("Smooth?", "是否平滑？"), m_smooth);
    form->addWidget(m_smoothLabel, 2, 0);
    form->addWidget(m_smooth, 2, 1, 1, 3);
    // The hidden combo is still live: OnInitDialog loads the layer's Smoothing into it and
    // SetFlagsFromCombos reads it back, so an edited layer keeps its value. A new layer gets index
    // 0, which means Smoothing 1.
    m_smoothLabel->hide();
    m_smooth->hide();
    form->addWidget(label(Tr("Group", "组"), m_groupCombo), 3, 0);
    form->addWidget(m_groupCombo, 3, 1);
    form->addWidget(label(Tr("Fill Color", "填充颜色"), m_colorButton), 3, 2);
    form->addWidget(m_colorButton, 3, 3);
    form->addWidget(m_list, 4, 0, 1, 4);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(m_up);
    rowButtons->addWidget(m_down);
    rowButtons->addWidget(m_delete);
    rowButtons->addStretch(1);
    rowButtons->addWidget(m_previewButton);
    form->addLayout(rowButtons, 5, 0, 1, 4);
    form->setColumnStretch(1, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addWidget(frame, 1);
    // The button ignores the result of OnOK, which calls accept() itself on success. After a
    // failure the dialog is simply not accepted.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, kind.polygons ? Tr("Make the vector body layer", "生成矢量地质体图层")
                            : Tr("Make the vector surface layer", "生成矢量面图层"),
        [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(buttons);

    // The interpolate combo has no handler here: a change takes effect at the next OnPreview or
    // OnOK, both of which read the combo directly.
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_groupCombo, &QComboBox::currentIndexChanged, this, [this](int i) { OnGroupChanged(i); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnClickRow(row); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnColor(); });
    connect(m_up, &QPushButton::clicked, this, [this] { OnUp(); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnDown(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_previewButton, &QPushButton::clicked, this, [this] { OnPreview(); });
}

// The preview control deletes its layer with the dialog's window.
CDlg3DVectorBase::~CDlg3DVectorBase() = default;

// Gives null when the preview holds no layer yet or one of another type. OnPreview takes null as
// the sign to make a new layer.
C3DVectorBody* CDlg3DVectorBase::PreviewLayer() const
{
    return m_preview ? dynamic_cast<C3DVectorBody*>(m_preview->PreviewLayer()) : nullptr;
}

QString CDlg3DVectorBase::FileText() const
{
    return m_fileEdit->text();
}

// The LayerType value picks the static_cast, so kVectorPlane may only be set on an object that
// really is a C3DVectorPlane. A result of 0 from either call counts as a failed build.
bool CDlg3DVectorBase::BuildLayer(C3DVectorBody& layer)
{
    if (layer.LayerType == zr::scene3d::layer3d::kVectorPlane)
        return static_cast<C3DVectorPlane&>(layer).CreateSurfaces() != 0;
    return layer.CreateBodies() != 0;
}

// Needs SetLayer to have been called first when editing. It resets the working state, loads the
// combos and bodies, then fills the list and draws the first picture; with no bodies OnPreview
// returns at once.
void CDlg3DVectorBase::OnInitDialog()
{
    m_result = nullptr;
    m_bodies.clear();
    m_group = -1;
    m_row = -1;
    {
        const QSignalBlocker quiet(m_interpolate);
        m_interpolate->clear();
        m_interpolate->addItem(Tr("Interpolate", "插值"));
        m_interpolate->addItem(Tr("Don't Interpolate", "不插值"));
        m_interpolate->setCurrentIndex(0);
    }
    m_smooth->clear();
    m_smooth->addItem(Tr("Smooth", "平滑"));
    m_smooth->addItem(Tr("No Smoothing", "不平滑"));
    m_smooth->setCurrentIndex(0);
    m_startFolder = ProcessTools::m_strProjectDir;
    if (m_layer) {
        // Index 0 is "yes" and index 1 is "no", the reverse of the stored flag: Interpolate 0
        // selects index 1 and a non-zero value selects index 0. SetFlagsFromCombos does the
        // opposite mapping, so the two must change together.
        m_interpolate->setCurrentIndex(m_layer->Interpolate == 0 ? 1 : 0);
        m_smooth->setCurrentIndex(m_layer->Smoothing == 0 ? 1 : 0);
        // Works on a copy, so colour changes, moves and deletions reach the edited layer only
        // through OnOK.
        m_bodies = m_layer->Bodies;
    }
    RefillGroups();
    OnPreview();
}

void CDlg3DVectorBase::OnBrowse()
{
    const QString caption = m_kind.polygons ? Tr("Open Polygon File", "打开多边形文件")
                                            : Tr("Open Section Polyline File", "打开剖面多段线文件");
    const QString filter = m_kind.polygons ? Tr("Section Polygon File (*.sply)", "剖面多边形文件 (*.sply)")
                                           : Tr("Section Polyline File (*.sline)", "剖面多段线文件 (*.sline)");
    const QStringList paths = zr::ZrFilePicker::GetOpenFileNames(caption, m_startFolder, filter, this);
    if (paths.isEmpty())
        return;
    ReadFiles(paths);
}

// The list is refilled from the new batch, but the picture is not rebuilt here; it keeps the
// earlier result until OnPreview runs.
void CDlg3DVectorBase::ReadFiles(const QStringList& paths)
{
    const QStringList messages = zr::scene3d::ReadSectionFileBatch(m_bodies, paths, m_kind.polygons);
    for (const QString& message : messages)
        zr::ZrMessageBox::Show(message, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
    QStringList names;
    // Repeats are found by full path, not by name, so equal names from two folders both appear.
    // The paths "p/A.sply", "p/B.sply", "p/A.sply" give "A.sply|B.sply".
    QStringList seen;
    for (const QString& path : paths) {
        if (seen.contains(path))
            continue;
        seen.append(path);
        names.append(zr::scene3d::DialogNameOf(path));
    }
    m_fileEdit->setText(names.join(QLatin1Char('|')));
    // Reset here as well because RefillGroups does not reach OnGroupChanged when the batch left no
    // bodies.
    m_row = -1;
    RefillGroups();
}

void CDlg3DVectorBase::RefillGroups()
{
    {
        // Clearing the combo and adding its first item both change the current index. Without the
        // blocker each change would call OnGroupChanged while the combo is half filled; it is
        // called once below instead.
        const QSignalBlocker quiet(m_groupCombo);
        m_groupCombo->clear();
        for (const zr::scene3d::VectorBody& body : m_bodies)
            m_groupCombo->addItem(body.Name);
        m_groupCombo->setCurrentIndex(m_bodies.empty() ? -1 : 0);
    }
    // These two lines are the whole result when there are no bodies: no group and an empty table.
    m_group = -1;
    m_list->setRowCount(0);
    if (!m_bodies.empty())
        OnGroupChanged(0);
}

void CDlg3DVectorBase::OnGroupChanged(int index)
{
    // The combo reports -1 when it has no current item, and that must not be used as an index into
    // m_bodies.
    if (index < 0 || index >= int(m_bodies.size()))
        return;
    m_group = index;
    // Must come before FillList, which would otherwise put the current-row mark from the previous
    // group on a row of this one.
    m_row = -1;
    FillList();
    m_colorButton->SetColor(std::uint32_t(m_bodies[std::size_t(index)].Color));
}

void CDlg3DVectorBase::FillList()
{
    // Dropping all rows first deletes the old items. Table row r then shows Sections[r], a match
    // that the move, delete and click handlers keep and rely on.
    m_list->setRowCount(0);
    if (m_group < 0)
        return;
    const std::vector<zr::scene3d::VectorBodySection>& sections = m_bodies[std::size_t(m_group)].Sections;
    m_list->setRowCount(int(sections.size()));
    for (int r = 0; r < int(sections.size()); ++r) {
        const zr::scene3d::VectorBodySection& s = sections[std::size_t(r)];
        m_list->setItem(r, 0, VectorCell(VectorRowNumber(r, r == m_row), Qt::AlignHCenter));
        m_list->setItem(r, 1, VectorCell(s.SectionId, Qt::AlignLeft));
        // Map "M1" and source "A.sply" show as "M1->A.sply". Passing both texts to one arg() call
        // keeps a "%2" inside the map name from being replaced.
        m_list->setItem(r, 2, VectorCell(QStringLiteral("%1->%2").arg(s.SectionMap, s.Source), Qt::AlignLeft));
    }
}

// Rows outside the table are ignored, so callers may pass an m_row of -1 when nothing is current.
void CDlg3DVectorBase::MarkRow(int row, bool current)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    if (QTableWidgetItem* item = m_list->item(row, 0))
        item->setText(VectorRowNumber(row, current));
}

// Tests against the bodies rather than the table, since the callers index Sections with m_row. An
// m_group or m_row of -1 fails here.
bool CDlg3DVectorBase::ValidRow() const
{
    return m_group >= 0 && m_group < int(m_bodies.size()) && m_row >= 0 &&
           m_row < int(m_bodies[std::size_t(m_group)].Sections.size());
}

void CDlg3DVectorBase::OnClickRow(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    // The old mark goes first, so clicking the row that is already current still leaves it marked.
    MarkRow(m_row, false);
    m_row = row;
    MarkRow(m_row, true);
    m_list->selectRow(row);
}

void CDlg3DVectorBase::OnColor()
{
    if (m_group < 0 || m_group >= int(m_bodies.size()))
        return;
    zr::scene3d::VectorBody& body = m_bodies[std::size_t(m_group)];
    std::uint32_t picked = std::uint32_t(body.Color);
    // A cancelled choice leaves both the body and the button as they were. A new colour goes into
    // the working copy only, and reaches a layer at the next preview or OK.
    if (!zr::PickPlainColorRef(std::uint32_t(body.Color), picked, this))
        return;
    body.Color = std::int32_t(picked);
    m_colorButton->SetColor(picked);
}

// Swaps the section with the one above in the data and in the table, and the current row follows
// it. With sections A, B, C and m_row 2 the order becomes A, C, B, m_row becomes 1 and the numbers
// read "1", "->2", "3".
void CDlg3DVectorBase::OnUp()
{
    if (!ValidRow() || m_row == 0)
        return;
    auto& sections = m_bodies[std::size_t(m_group)].Sections;
    std::swap(sections[std::size_t(m_row)], sections[std::size_t(m_row - 1)]);
    // Column 0 is left out because its number belongs to the position, not to the section; MarkRow
    // moves the arrow afterwards.
    for (int c = 1; c < 3; ++c) {
        const QString above = m_list->item(m_row - 1, c)->text();
        m_list->item(m_row - 1, c)->setText(m_list->item(m_row, c)->text());
        m_list->item(m_row, c)->setText(above);
    }
    MarkRow(m_row, false);
    --m_row;
    MarkRow(m_row, true);
    m_list->selectRow(m_row);
}

void CDlg3DVectorBase::OnDown()
{
    // The last row has nothing below it to swap with: of 3 sections, row 2 returns here and row 1
    // moves to row 2.
    if (!ValidRow() || m_row + 1 >= int(m_bodies[std::size_t(m_group)].Sections.size()))
        return;
    auto& sections = m_bodies[std::size_t(m_group)].Sections;
    std::swap(sections[std::size_t(m_row)], sections[std::size_t(m_row + 1)]);
    for (int c = 1; c < 3; ++c) {
        const QString below = m_list->item(m_row + 1, c)->text();
        m_list->item(m_row + 1, c)->setText(m_list->item(m_row, c)->text());
        m_list->item(m_row, c)->setText(below);
    }
    // The mark is taken off while m_row still names the old row; after the increment the old row
    // could no longer be reached through it.
    MarkRow(m_row, false);
    ++m_row;
    MarkRow(m_row, true);
    m_list->selectRow(m_row);
}

void CDlg3DVectorBase::OnDelete()
{
    if (!ValidRow())
        return;
    auto& sections = m_bodies[std::size_t(m_group)].Sections;
    // The section and its table row go together, so the row indexes still match. The body itself
    // stays in the group list even when its last section is deleted.
    sections.erase(sections.begin() + m_row);
    m_list->removeRow(m_row);
    const int n = int(sections.size());
    // The section below moves into the freed row and becomes current. Deleting row 2 of 3 leaves n
    // = 2, so m_row drops to 1; deleting the only section gives -1, which ValidRow rejects.
    if (m_row >= n)
        m_row = n - 1;
    // All rows are renumbered because those below the deleted one have moved up by one.
    for (int r = 0; r < n; ++r)
        MarkRow(r, r == m_row);
    if (m_row >= 0)
        m_list->selectRow(m_row);
}

void CDlg3DVectorBase::SetFlagsFromCombos(C3DVectorBody& layer) const
{
    layer.Interpolate = m_interpolate->currentIndex() == 0 ? 1 : 0;
    layer.Smoothing = m_smooth->currentIndex() == 0 ? 1 : 0;
}

void CDlg3DVectorBase::OnPreview()
{
    if (m_bodies.empty() || !m_preview)
        return;
    // A layer already in the preview is refilled in place, as the preview owns it. Otherwise
    // `fresh` owns the new one until SetPreviewLayer takes it over below.
    C3DVectorBody* shown = PreviewLayer();
    std::unique_ptr<C3DVectorBody> fresh;
    if (!shown)
        fresh = MakeLayer();
    C3DVectorBody* layer = shown ? shown : fresh.get();
    SetFlagsFromCombos(*layer);
    // Only the preview names its sections.
    layer->ShowLabels = m_interpolate->currentIndex() == 1 ? 1 : 0;
    layer->Bodies = m_bodies;
    // The result is kept so that DoneCurrent is called only when the context was really made
    // current.
    const bool current = m_preview->MakeCurrent();
    BuildLayer(*layer);
    if (current)
        m_preview->DoneCurrent();
    if (shown)
        m_preview->RefreshPreviewLayer();
    else
        m_preview->SetPreviewLayer(std::move(fresh));
}

QString CDlg3DVectorBase::LayerNameFor(const QString& prefix, const QString& fileText)
{
    QString name = fileText;
    // The cut at the bar has to come before the search for the dot. Otherwise "A.sply|B.sply"
    // would be cut at the dot of the last file and give "A.sply|B".
    const qsizetype bar = name.indexOf(QLatin1Char('|'));
    if (bar > 0)
        name = name.left(bar);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    name = dot < 0 ? QString() : name.left(dot);
    return prefix + name;
}

// Brings the dialog back after OnOK hid it for the build, so the user can change the inputs and
// try again. A dialog that was not visible, as when driven without exec(), stays hidden.
bool CDlg3DVectorBase::Fail(bool wasVisible)
{
    if (wasVisible)
        show();
    return false;
}

bool CDlg3DVectorBase::OnOK()
{
    // The check set is filled anew on each OK; without clearing it, an earlier attempt's entries
    // would still be in it.
    ClearCheckSet();
    AddCheckComboBox(m_interpolate, kTextNotEmpty, false, Tr("Interpolate?", "是否插值？"));
    if (!CheckControlSet() || !m_scene)
        return false;
    if (m_bodies.empty()) {
        zr::ZrMessageBox::Show(Tr("Vector body data does not exist!", "矢量体数据不存在！"), CMainFrame::AppTitle(),
                               QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // Both stay empty when editing, since the layer keeps its name and its place in the scene. For
    // a new layer the question about replacing comes before the dialog is hidden, so refusing
    // leaves everything as it was.
    QString name;
    zr::scene3d::C3DLayer* existing = nullptr;
    if (!m_layer) {
        name = LayerNameFor(QString::fromLatin1(m_kind.layerPrefix), m_fileEdit->text());
        existing = m_scene->FindLayer(name);
        if (existing && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
    }

    // Built out of sight and apart from the scene: the old layer goes (or
    // takes the new geometry) only once the new one is built.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    std::unique_ptr<C3DVectorBody> built = MakeLayer();
    SetFlagsFromCombos(*built);
    built->Bodies = m_bodies;
    {
        // The scene's context is made current for the build and the swap, and the scope ends
        // before accept().
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        if (m_layer) {
            // Keeps the edited layer's own label setting; the one OnPreview derives from the
            // interpolate combo applies to the picture only.
            built->ShowLabels = m_layer->ShowLabels;
            if (!BuildLayer(*built))
                return Fail(wasVisible);
            // Reached only after a successful build, so a failed one leaves m_layer untouched. The
            // object in the scene stays the same and pointers to it remain valid.
            m_layer->TakeBuilt(std::move(*built));
            // The label textures are made again for the layer's own state.
            m_layer->Build();
            m_result = m_layer;
        } else {
            built->SetName(name);
            built->ShowLabels = 0;
            if (!BuildLayer(*built))
                return Fail(wasVisible);
            // Removed only now, so a failed build keeps the layer the user agreed to replace.
            if (existing)
                m_scene->RemoveLayer(existing);
            // The pointer must be taken before the move, which leaves `built` null. The scene owns
            // the layer from then on, and m_result only refers to it.
            m_result = built.get();
            m_scene->AddLayer(std::move(built));
        }
    }
    accept();
    return true;
}
