/*
 * Edits a list of rectangular loops held in m_loops through six text boxes and a colour button. A
 * click copies a loop into the boxes, and Add or Modify checks the five numeric boxes and turns
 * them back into a loop. Edits change m_loops first and then rebuild the visible list, so a row
 * number is also an index into m_loops. m_current carries the row that Modify and Delete act on
 * from one call to the next. Initialize shows what SetLoops stored, so it has to run after it.
 */
#include "processing/emwire/CDlgEMWire_Loop.h"

#include "processing/emwire/EMWireDialogParts.h"
#include "processing/emwire/EMWireFile.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/dialogex/CZrListCtrl.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <utility>

using emwire::Tr;

namespace {

// Describes one labelled edit box: its control id and its label in both languages.
struct LoopBoxRow {
    int id;
    const char* english;
    const char* chinese;
};

// The order here is the index order of m_boxes. OnListClick, CheckNumbers and LoopFromBoxes
// address the boxes by these positions, so moving a row means changing all three.
const LoopBoxRow kLoopBoxes[6] = {
    {2409, "Loop Frame Name", "回线框名称"},
    {1111, "East Coordinate of Loop Center", "回线中心东坐标"},
    {1112, "North Coordinate of Loop Center", "回线中心北坐标"},
    {1113, "Loops Frame Length", "回线框长度"},
    {1466, "Loops Frame Width", "回线框宽度"},
    {1115, "Loops Frame Azimuth", "回线框方位角"},
};

} // namespace

CDlgEMWire_Loop::CDlgEMWire_Loop(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Loop", "回线"));
    SetHelpPath(emwire::kEMWireHelp);

    m_list = new CZrListCtrl(this);
    SetControlId(m_list, 2408);
    const struct {
        const char* english;
        const char* chinese;
        int width;
    } columns[] = {
        {"ID", "序号", 40},
        {"Loop Frame Name", "回线框名称", 130},
        {"Midpoint X Coordinate", "中心X坐标", 165},
        {"Midpoint Y Coordinate", "中心Y坐标", 165},
        {"Length", "长度", 80},
        {"Width", "宽度", 80},
        {"Azimuth", "方位角", 80},
        {"Color", "颜色", 90},
    };
    for (const auto& c : columns)
        m_list->InsertColumn(m_list->GetColumnCount(), Tr(c.english, c.chinese), Qt::AlignCenter, c.width);
    m_list->setMinimumSize(850, 180);

    auto* form = new QFormLayout;
    for (int i = 0; i < 6; ++i) {
        m_boxes[i] = new QLineEdit(this);
        SetControlId(m_boxes[i], kLoopBoxes[i].id);
        auto* label = new QLabel(Tr(kLoopBoxes[i].english, kLoopBoxes[i].chinese), this);
        // The buddy ties the label to its box, so a mnemonic in the label text would move the
        // focus there.
        label->setBuddy(m_boxes[i]);
        form->addRow(label, m_boxes[i]);
    }
    // The chosen colour comes back through SetCurrentColor, which keeps m_color and the button's
    // display in step.
    m_colorButton = emwire::MakeColorButton(this, m_color, [this](std::uint32_t c) { SetCurrentColor(c); });
    SetControlId(m_colorButton, 2241);
    form->addRow(Tr("Loops Frame Color", "回线框颜色"), m_colorButton);

    m_add = emwire::MakeButton(this, Tr("Add", "添加"), QStyle::SP_FileDialogNewFolder,
                               Tr("Append the loop given in the boxes", "将输入框中的回线添加到列表"));
    m_modify = emwire::MakeButton(this, Tr("Modify", "修改"), QStyle::SP_BrowserReload,
                                  Tr("Replace the selected loop by the boxes", "用输入框中的值替换所选回线"));
    m_delete = emwire::MakeButton(this, Tr("Delete", "删除"), QStyle::SP_TrashIcon,
                                  Tr("Remove the selected loop", "删除所选回线"));
    m_export = emwire::MakeButton(this, Tr("Export Wireframe File", "导出线框文件"), QStyle::SP_DialogSaveButton,
                                  Tr("Write the loops to a wire file (*.EPly)", "将回线写入线框文件(*.EPly)"));
    m_import = emwire::MakeButton(this, Tr("Import Wireframe File", "导入线框文件"), QStyle::SP_DialogOpenButton,
                                  Tr("Read loops from a wire file (*.EPly)", "从线框文件(*.EPly)读入回线"));
    SetControlId(m_add, 2265);
    SetControlId(m_modify, 2266);
    SetControlId(m_delete, 2267);
    SetControlId(m_export, 2410);
    SetControlId(m_import, 2411);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {m_add, m_modify, m_delete})
        side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(m_export);
    side->addWidget(m_import);
    side->addStretch(1);

    auto* edit = new QHBoxLayout;
    edit->addLayout(form, 1);
    edit->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(edit);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Take these loops", "采用这些回线")));

    // itemClicked comes from the mouse only, so moving through the list with the keys does not
    // load a loop. Rebuilding the list does not raise it either, which is why FillList needs no
    // signal blocker.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnListClick(m_list->indexOfTopLevelItem(item)); });
    connect(m_add, &QPushButton::clicked, this, &CDlgEMWire_Loop::OnAdd);
    connect(m_modify, &QPushButton::clicked, this, &CDlgEMWire_Loop::OnModify);
    connect(m_delete, &QPushButton::clicked, this, &CDlgEMWire_Loop::OnDelete);
    connect(m_export, &QPushButton::clicked, this, &CDlgEMWire_Loop::OnExportFile);
    connect(m_import, &QPushButton::clicked, this, &CDlgEMWire_Loop::OnImportFile);
}

CDlgEMWire_Loop::~CDlgEMWire_Loop() = default;

void CDlgEMWire_Loop::SetLoops(std::vector<zr::items::EMWire_Loop> loops) { m_loops = std::move(loops); }

void CDlgEMWire_Loop::SetCurrentColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

// m_current is reset before FillList because FillList scrolls to that row.
void CDlgEMWire_Loop::Initialize()
{
    m_current = -1;
    SetCurrentColor(0);
    FillList();
}

// Rebuilds every row in the order of m_loops; the ID column is the index plus one, so IDs close up
// after a delete.
void CDlgEMWire_Loop::FillList()
{
    m_list->DeleteAllItems();
    for (std::size_t i = 0; i < m_loops.size(); ++i) {
        const zr::items::EMWire_Loop& loop = m_loops[i];
        const int row = m_list->InsertItem(static_cast<int>(i), QString::number(i + 1));
        m_list->SetItemText(row, 1, loop.name);
        m_list->SetItemText(row, 2, zr::FormatTrimmed(loop.centerX));
        m_list->SetItemText(row, 3, zr::FormatTrimmed(loop.centerY));
        m_list->SetItemText(row, 4, zr::FormatTrimmed(loop.length));
        m_list->SetItemText(row, 5, zr::FormatTrimmed(loop.width));
        m_list->SetItemText(row, 6, zr::FormatTrimmed(loop.azimuth));
        // The colour is stored signed, and the cast shows it unsigned: a stored -1 would read
        // 4294967295.
        m_list->SetItemText(row, 7, QString::number(static_cast<std::uint32_t>(loop.color)));
    }
    if (m_current >= 0 && m_current < m_list->GetItemCount())
        m_list->scrollToItem(m_list->topLevelItem(m_current));
}

// Loads copies, so edits in the boxes reach m_loops only through Modify.
void CDlgEMWire_Loop::OnListClick(int row)
{
    if (row < 0)
        return;
    m_current = row;
    if (static_cast<std::size_t>(row) >= m_loops.size())
        return;
    const zr::items::EMWire_Loop& loop = m_loops[static_cast<std::size_t>(row)];
    m_boxes[0]->setText(loop.name);
    // Box 0 holds the name, so each number goes one place further on: values[2], the length, lands
    // in m_boxes[3].
    const double values[5] = {loop.centerX, loop.centerY, loop.length, loop.width, loop.azimuth};
    for (int i = 0; i < 5; ++i)
        m_boxes[i + 1]->setText(zr::FormatTrimmed(values[i]));
    SetCurrentColor(static_cast<std::uint32_t>(loop.color));
}

// The set is cleared first so that boxes registered by an earlier call are not checked again. The
// loop starts at 1 because the name is free text and may be empty.
bool CDlgEMWire_Loop::CheckNumbers()
{
    ClearCheckSet();
    for (int i = 1; i < 6; ++i)
        AddCheckEditBox(m_boxes[i], kReal, true);
    return CheckControlSet() != 0;
}

// Converts without checking, so CheckNumbers has to pass first, as it does in OnAdd and OnModify.
// After a click the numbers are parsed from the formatted text on show, not taken from the stored
// loop.
zr::items::EMWire_Loop CDlgEMWire_Loop::LoopFromBoxes() const
{
    zr::items::EMWire_Loop loop;
    loop.name = m_boxes[0]->text();
    loop.centerX = zr::Atof(m_boxes[1]->text());
    loop.centerY = zr::Atof(m_boxes[2]->text());
    loop.length = zr::Atof(m_boxes[3]->text());
    loop.width = zr::Atof(m_boxes[4]->text());
    loop.azimuth = zr::Atof(m_boxes[5]->text());
    loop.color = static_cast<std::int32_t>(m_color);
    return loop;
}

// The new loop becomes the current one, so a Modify that follows acts on it; added to 3 loops it
// gets index 3.
void CDlgEMWire_Loop::OnAdd()
{
    if (!CheckNumbers())
        return;
    m_loops.push_back(LoopFromBoxes());
    m_current = static_cast<int>(m_loops.size()) - 1;
    FillList();
}

// The row is tested before the boxes, so no input warning appears when there is no loop to
// replace. The upper bound covers an import that shortened the list: with m_current at 4 and 2
// loops left, nothing happens.
void CDlgEMWire_Loop::OnModify()
{
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_loops.size())
        return;
    if (!CheckNumbers())
        return;
    m_loops[static_cast<std::size_t>(m_current)] = LoopFromBoxes();
    FillList();
}

// The last remaining loop becomes current: deleting row 0 of 3 leaves m_current at 1, and deleting
// the only loop gives -1, which turns Modify and Delete into no-ops.
void CDlgEMWire_Loop::OnDelete()
{
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_loops.size())
        return;
    m_loops.erase(m_loops.begin() + m_current);
    m_current = static_cast<int>(m_loops.size()) - 1;
    FillList();
}

void CDlgEMWire_Loop::OnExportFile()
{
    int renamed = 0;
    // LoopFileText counts in renamed the names it had to alter, which ExportWireList reports after
    // the file is written.
    const QByteArray text = emwire::LoopFileText(m_loops, renamed);
    emwire::ExportWireList(this, Tr("Save Loop Frame Data File", "保存回线框数据文件"), text, renamed);
}

// The lambdas may capture the local vector by reference because ImportWireList calls both before
// it returns. The loops read go behind those already listed, unless the user chose to clear them.
void CDlgEMWire_Loop::OnImportFile()
{
    std::vector<zr::items::EMWire_Loop> read;
    emwire::ImportWireList(
        this, Tr("Load Loop Frame Data File", "加载回线框数据文件"),
        [&read](const QString& path, QString& error) { return emwire::ReadLoopFile(path, read, error); },
        !m_loops.empty(), Tr("Do you want to clear the currently added loop?", "是否清除当前已添加的回线？"),
        [this, &read](bool clear) {
            if (clear)
                m_loops.clear();
            m_loops.insert(m_loops.end(), read.begin(), read.end());
            FillList();
        });
}
