/*
 * Edits a list of polyline wires held in m_lines, while the vertices of the wire in hand are kept
 * apart in m_workX and m_workY. Selecting a row copies a wire into the boxes and those vectors,
 * accepting the vertex table replaces the vectors, and Add or Modify builds a wire from them
 * again. Edits change m_lines first and then rebuild the visible list from it, so a row number is
 * also an index into m_lines. In both dialogs Initialize shows what the setter stored, so it has
 * to run after SetLines or SetVertices.
 */
#include "processing/emwire/CDlgEMWire_Line.h"

#include "processing/emwire/EMWireDialogParts.h"
#include "processing/emwire/EMWireFile.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/dialogex/CZrListCtrl.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using emwire::Tr;

// ---- Vertex table --------------------------------------------------------

CDlgEMWire_SetVertices::CDlgEMWire_SetVertices(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Set Vertex Coordinates", "设置顶点坐标"));
    SetHelpPath(emwire::kEMWireHelp);
    m_table = new QTableWidget(this);
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({Tr("East Coordinates", "东坐标"), Tr("North Coordinates", "北坐标")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setMinimumSize(360, 240);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Take these vertices", "采用这些顶点")));
    resize(420, 380);
}

CDlgEMWire_SetVertices::~CDlgEMWire_SetVertices() = default;

void CDlgEMWire_SetVertices::SetVertices(int count, std::vector<double> xs, std::vector<double> ys)
{
    m_count = count;
    m_xs = std::move(xs);
    m_ys = std::move(ys);
}

// With a count of 3 and two stored vertices the rows read "One Vertice", "2点" and "3点", and the
// last one is blank; OnOK then refuses until it is filled in.
void CDlgEMWire_SetVertices::Initialize()
{
    // The lower bound leaves setCurrentCell(0, 0) a row to land on, and the upper one is the limit
    // that CheckedCount applies as well.
    const int rows = std::clamp(m_count, 1, emwire::kMaxWireVertices);
    m_table->clearContents();
    m_table->setRowCount(rows);
    QStringList labels;
    labels.reserve(rows);
    labels.push_back(QStringLiteral("One Vertice"));
    for (int r = 2; r <= rows; ++r)
        labels.push_back(QString::number(r) + QStringLiteral("点"));
    m_table->setVerticalHeaderLabels(labels);
    for (int r = 0; r < rows; ++r) {
        const auto k = static_cast<std::size_t>(r);
        // The x vector decides whether a row is filled and y is tested separately below, so a
        // shorter y vector gives a blank cell and is not read past its end.
        const bool filled = m_count > 0 && k < m_xs.size();
        m_table->setItem(r, 0, new QTableWidgetItem(filled ? zr::FormatTrimmed(m_xs[k]) : QString()));
        m_table->setItem(r, 1, new QTableWidgetItem(filled && k < m_ys.size() ? zr::FormatTrimmed(m_ys[k]) : QString()));
    }
    m_table->setCurrentCell(0, 0);
}

// Parses into local vectors and moves them into the members only after the last cell has passed,
// so refused input leaves Xs and Ys as they were.
bool CDlgEMWire_SetVertices::OnOK()
{
    std::vector<double> xs, ys;
    // A count of 0 or less skips the loop, which ignores the one blank row on show and stores
    // empty vectors.
    const int rows = m_count > 0 ? m_table->rowCount() : 0;
    xs.reserve(static_cast<std::size_t>(rows));
    ys.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QTableWidgetItem* item = m_table->item(r, c);
            double value = 0.0;
            // item() returns null for a cell that holds no item, so that test has to come before
            // text().
            if (!item || !zr::ParseDouble(item->text(), value)) {
                const QString what = c == 0 ? Tr("east coordinate", "东坐标") : Tr("north coordinate", "北坐标");
                // arg() fills the lowest-numbered marker first: the coordinate goes to %1 and the
                // vertex number to %2 in both languages, although the Chinese text has them in
                // reverse order.
                zr::ZrMessageBox::Warning(Tr("The %1 of vertex %2 is not a number!", "第 %2 个顶点的%1不是数字！")
                                              .arg(what)
                                              .arg(r + 1),
                                          QStringLiteral("Tip!"), this);
                m_table->setCurrentCell(r, c);
                m_table->setFocus();
                return false;
            }
            (c == 0 ? xs : ys).push_back(value);
        }
    }
    m_xs = std::move(xs);
    m_ys = std::move(ys);
    return true;
}

// A false from OnOK keeps the dialog open, with the cursor on the cell that was refused.
void CDlgEMWire_SetVertices::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// ---- Line sources --------------------------------------------------------

CDlgEMWire_Line::CDlgEMWire_Line(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Line Source", "线源"));
    SetHelpPath(emwire::kEMWireHelp);

    m_list = new CZrListCtrl(this);
    SetControlId(m_list, 1626);
    const struct {
        const char* english;
        const char* chinese;
    } columns[] = {
        {"ID", "序号"},
        {"Wire Name", "导线名称"},
        {"Number of vertices", "顶点数"},
        {"Color", "颜色"},
    };
    for (const auto& c : columns)
        m_list->InsertColumn(m_list->GetColumnCount(), Tr(c.english, c.chinese), Qt::AlignCenter, 140);
    m_list->setMinimumSize(580, 180);

    m_nameBox = new QLineEdit(this);
    m_countBox = new QLineEdit(this);
    SetControlId(m_nameBox, 2409);
    SetControlId(m_countBox, 2413);
    m_setVertex = emwire::MakeButton(this, Tr("Set Vertex", "设置顶点"), QStyle::SP_FileDialogDetailedView,
                                     Tr("Type the coordinates of the wire's vertices", "输入导线各顶点的坐标"));
    SetControlId(m_setVertex, 2414);
    // The chosen colour comes back through SetCurrentColor, which keeps m_color and the button's
    // display in step.
    m_colorButton = emwire::MakeColorButton(this, m_color, [this](std::uint32_t c) { SetCurrentColor(c); });
    SetControlId(m_colorButton, 2241);
    auto* form = new QFormLayout;
    form->addRow(Tr("Wire Name", "导线名称"), m_nameBox);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(m_countBox, 1);
    countRow->addWidget(m_setVertex);
    auto* countLabel = new QLabel(Tr("Number of Wire Vertices", "导线顶点数"), this);
    countLabel->setBuddy(m_countBox);
    form->addRow(countLabel, countRow);
    form->addRow(Tr("Wire Color", "导线颜色"), m_colorButton);

    auto* add = emwire::MakeButton(this, Tr("Add", "添加"), QStyle::SP_FileDialogNewFolder,
                                   Tr("Append a wire from the boxes and the set vertices", "用输入框和已设顶点添加导线"));
    auto* modify = emwire::MakeButton(this, Tr("Modify", "修改"), QStyle::SP_BrowserReload,
                                      Tr("Replace the selected wire", "替换所选导线"));
    auto* remove = emwire::MakeButton(this, Tr("Delete", "删除"), QStyle::SP_TrashIcon,
                                      Tr("Remove the selected wire", "删除所选导线"));
    auto* exportButton = emwire::MakeButton(this, Tr("Export Wireframe File", "导出线框文件"), QStyle::SP_DialogSaveButton,
                                            Tr("Write the wires to a wire file (*.EPly)", "将导线写入线框文件(*.EPly)"));
    auto* importButton = emwire::MakeButton(this, Tr("Import Wireframe File", "导入线框文件"), QStyle::SP_DialogOpenButton,
                                            Tr("Read wires from a wire file (*.EPly)", "从线框文件(*.EPly)读入导线"));
    SetControlId(add, 2265);
    SetControlId(modify, 2266);
    SetControlId(remove, 2267);
    SetControlId(exportButton, 2410);
    SetControlId(importButton, 2411);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, modify, remove})
        side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(exportButton);
    side->addWidget(importButton);
    side->addStretch(1);
    auto* edit = new QHBoxLayout;
    edit->addLayout(form, 1);
    edit->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(edit);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Take these wires", "采用这些导线")));

    // This signal follows keyboard moves as well as clicks. When no item is current the pointer is
    // null, its index is -1, and OnListItemChanged ignores it.
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnListItemChanged(m_list->indexOfTopLevelItem(item)); });
    connect(m_setVertex, &QPushButton::clicked, this, &CDlgEMWire_Line::OnSetVertex);
    connect(add, &QPushButton::clicked, this, &CDlgEMWire_Line::OnAdd);
    connect(modify, &QPushButton::clicked, this, &CDlgEMWire_Line::OnModify);
    connect(remove, &QPushButton::clicked, this, &CDlgEMWire_Line::OnDelete);
    connect(exportButton, &QPushButton::clicked, this, &CDlgEMWire_Line::OnExportFile);
    connect(importButton, &QPushButton::clicked, this, &CDlgEMWire_Line::OnImportFile);
}

CDlgEMWire_Line::~CDlgEMWire_Line() = default;

void CDlgEMWire_Line::SetLines(std::vector<zr::items::EMWire_Line> lines) { m_lines = std::move(lines); }

void CDlgEMWire_Line::SetCurrentColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

// m_current is reset before FillList because FillList scrolls to that row.
void CDlgEMWire_Line::Initialize()
{
    m_current = -1;
    m_workX.clear();
    m_workY.clear();
    SetCurrentColor(0);
    FillList();
}

// Rebuilds every row in the order of m_lines; the ID column is the index plus one.
void CDlgEMWire_Line::FillList()
{
    // Refilling moves no selection: the current row and boxes stay.
    const QSignalBlocker quiet(m_list);
    m_list->DeleteAllItems();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const zr::items::EMWire_Line& line = m_lines[i];
        const int row = m_list->InsertItem(static_cast<int>(i), QString::number(i + 1));
        m_list->SetItemText(row, 1, line.name);
        // Only complete x/y pairs count as vertices: 4 x values with 3 y values show as 3.
        m_list->SetItemText(row, 2, QString::number(static_cast<qulonglong>(std::min(line.xs.size(), line.ys.size()))));
        // The colour is stored signed, and the cast shows it unsigned: a stored -1 would read
        // 4294967295.
        m_list->SetItemText(row, 3, QString::number(static_cast<std::uint32_t>(line.color)));
    }
    if (m_current >= 0 && m_current < m_list->GetItemCount())
        m_list->scrollToItem(m_list->topLevelItem(m_current));
}

// Copies the wire, so typing in the boxes or the vertex table changes nothing in m_lines until
// Modify is pressed.
void CDlgEMWire_Line::OnListItemChanged(int row)
{
    if (row < 0)
        return;
    m_current = row;
    if (static_cast<std::size_t>(row) >= m_lines.size())
        return;
    const zr::items::EMWire_Line& line = m_lines[static_cast<std::size_t>(row)];
    m_nameBox->setText(line.name);
    m_countBox->setText(QString::number(static_cast<qulonglong>(std::min(line.xs.size(), line.ys.size()))));
    SetCurrentColor(static_cast<std::uint32_t>(line.color));
    m_workX = line.xs;
    m_workY = line.ys;
}

// Zero can stand for failure because the smallest valid count is 1. The text is checked as a
// number first, and only then converted and held against the range.
int CDlgEMWire_Line::CheckedCount()
{
    ClearCheckSet();
    AddCheckEditBox(m_countBox, kReal, true);
    if (!CheckControlSet())
        return 0;
    const int n = zr::Atoi(m_countBox->text());
    if (n < 1 || n > emwire::kMaxWireVertices) {
        zr::ZrMessageBox::Warning(Tr("The number of wire vertices must be between 1 and %1!",
                                     "导线顶点数必须在 1 到 %1 之间！")
                                      .arg(emwire::kMaxWireVertices),
                                  QStringLiteral("Tip!"), this);
        m_countBox->setFocus();
        return 0;
    }
    return n;
}

// More working vertices than the count asks for are accepted: with 5 set and a count of 3 the
// check passes and WireOf takes the first 3. With 3 set and a count of 5 the user is told and 0
// comes back.
int CDlgEMWire_Line::CountWithVertices()
{
    const int n = CheckedCount();
    if (n == 0)
        return 0;
    const auto need = static_cast<std::size_t>(n);
    if (m_workX.size() < need || m_workY.size() < need) {
        zr::ZrMessageBox::Show(Tr("The vertex coordinates are not set!", "顶点坐标未设置！"), QString());
        return 0;
    }
    return n;
}

// The table starts from the working vertices cut or padded to the count. With 5 vertices and a
// count of 3 it shows three rows, and accepting it leaves only those 3 in the working vectors.
void CDlgEMWire_Line::OnSetVertex()
{
    const int n = CheckedCount();
    if (n == 0)
        return;
    auto* table = new CDlgEMWire_SetVertices(this);
    // The table deletes itself once closed, so nothing here keeps or frees the pointer.
    table->setAttribute(Qt::WA_DeleteOnClose);
    table->SetVertices(n, m_workX, m_workY);
    table->Initialize();
    // The result arrives in a callback, and these guards turn null if either dialog has been
    // destroyed by then.
    QPointer<CDlgEMWire_SetVertices> guard(table);
    QPointer<CDlgEMWire_Line> self(this);
    zr::ZrOpenDialog::Open(*table, [guard, self](int result) {
        if (result != QDialog::Accepted || !guard || !self)
            return;
        self->m_workX = guard->Xs();
        self->m_workY = guard->Ys();
    });
}

namespace {

// Needs at least n entries in both xs and ys, since the ranges are not checked here; its callers
// get n from CountWithVertices, which ensures it.
zr::items::EMWire_Line WireOf(const QString& name, int n, const std::vector<double>& xs,
                              const std::vector<double>& ys, std::uint32_t color)
{
    zr::items::EMWire_Line line;
    line.name = name;
    line.xs.assign(xs.begin(), xs.begin() + n);
    line.ys.assign(ys.begin(), ys.begin() + n);
    line.color = static_cast<std::int32_t>(color);
    return line;
}

} // namespace

// The new wire becomes the current one, so a Modify that follows acts on it; added to 3 wires it
// gets index 3.
void CDlgEMWire_Line::OnAdd()
{
    const int n = CountWithVertices();
    if (n == 0)
        return;
    m_lines.push_back(WireOf(m_nameBox->text(), n, m_workX, m_workY, m_color));
    m_current = static_cast<int>(m_lines.size()) - 1;
    FillList();
}

// The row is tested before the boxes, so no input warning appears when there is no wire to
// replace.
void CDlgEMWire_Line::OnModify()
{
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_lines.size())
        return;
    const int n = CountWithVertices();
    if (n == 0)
        return;
    m_lines[static_cast<std::size_t>(m_current)] = WireOf(m_nameBox->text(), n, m_workX, m_workY, m_color);
    FillList();
}

// The last remaining wire becomes current: deleting row 1 of 4 leaves m_current at 2, and deleting
// the only wire gives -1, which turns Modify and Delete into no-ops. The boxes and working
// vertices keep their contents.
void CDlgEMWire_Line::OnDelete()
{
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_lines.size())
        return;
    m_lines.erase(m_lines.begin() + m_current);
    m_current = static_cast<int>(m_lines.size()) - 1;
    FillList();
}

void CDlgEMWire_Line::OnExportFile()
{
    // WireFileText counts here the names it had to alter, and ExportWireList reports that number
    // after the file is written.
    int renamed = 0;
    const QByteArray text = emwire::WireFileText(m_lines, renamed);
    emwire::ExportWireList(this, Tr("Save Wire Data File", "保存导线数据文件"), text, renamed);
}

// The lambdas may capture the local vector by reference because ImportWireList calls both before
// it returns. The wires read are appended, after the old ones unless the user chose to clear them.
void CDlgEMWire_Line::OnImportFile()
{
    std::vector<zr::items::EMWire_Line> read;
    emwire::ImportWireList(
        this, Tr("Load Wire Data File", "加载导线数据文件"),
        [&read](const QString& path, QString& error) { return emwire::ReadLineFile(path, read, error); },
        !m_lines.empty(), Tr("Do you want to clear the currently added wires?", "是否清除当前已添加的导线？"),
        [this, &read](bool clear) {
            if (clear)
                m_lines.clear();
            m_lines.insert(m_lines.end(), read.begin(), read.end());
            FillList();
        });
}
