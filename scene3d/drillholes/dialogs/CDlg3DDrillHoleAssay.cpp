// "3D Drillhole Assay Data": the database and column lists, the element
// table and OK with the edited layer's rebuild.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleAssay.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyBatchSet.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLithology.h"
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"
#include "scene3d/drillholes/dialogs/DrillHoleTableBoxes.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

using zr::mapdlg::Tr;
namespace dh = zr::scene3d::drillholes;

namespace {

// The lists are created empty and filled later, so the minimum contents length reserves a width of
// 16 characters from the start. The owner is the Qt parent and deletes the list.
QComboBox* MakeList(QWidget* owner, const QString& tip, int id)
{
    auto* c = new QComboBox(owner);
    c->setToolTip(tip);
    c->setMinimumContentsLength(16);
    CZoralDialogEx::SetControlId(c, id);
    return c;
}

QLineEdit* MakeEdit(QWidget* owner, const QString& tip, int id)
{
    auto* e = new QLineEdit(owner);
    e->setToolTip(tip);
    CZoralDialogEx::SetControlId(e, id);
    return e;
}

} // namespace

// Only builds and connects the controls. The column lists, the element rows and the stored values
// come in OnInitDialog, which reads m_databases and either m_layer or m_block, so those must be
// set before it runs.
CDlg3DDrillHoleAssay::CDlg3DDrillHoleAssay(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Drillhole Assay Data", "三维钻孔化验数据"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\AssayData.htm"));

    m_database = MakeList(this, Tr("The open database holding the assay intervals", "保存化验区间的已打开数据库"), kDatabase);
    m_database->setMinimumContentsLength(20);
    m_holeId = MakeList(this, Tr("The column of the hole names", "钻孔名称列"), kHoleId);
    m_from = MakeList(this, Tr("The column of the intervals' top depths", "区间顶深列"), kFrom);
    m_to = MakeList(this, Tr("The column of the intervals' bottom depths", "区间底深列"), kTo);
    m_minSize = MakeEdit(this, Tr("The smallest sector diameter in percent of the deepest hole's depth",
                                  "最小扇区直径，占最深钻孔深度的百分比"), kMinSize);
    m_maxSize = MakeEdit(this, Tr("The largest sector diameter in percent of the deepest hole's depth",
                                  "最大扇区直径，占最深钻孔深度的百分比"), kMaxSize);
    m_logarithm = MakeList(this, Tr("Scale the sectors by the logarithm of the values", "按数值的对数缩放扇区"), kLogarithm);

    // Column 2 never gets a text: OnElementTableCustomDraw shows the element's colour as the
    // cell's background.
    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels({Tr("ID", "序号"), Tr("Assay Element", "化验元素"), Tr("Element Color", "元素颜色")});
    // A table row stands for the entry of the same index in m_elements, so one whole row is
    // selected at a time and the cells are not edited in place; changes go through the controls
    // beside the table.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->verticalHeader()->setVisible(false);
    zr::scene3d::SetTableColumnWidths(*m_table, {80, 100, 80});
    m_table->setMinimumHeight(160);
    m_table->setToolTip(Tr("The elements drawn, one sector each, in this order", "绘制的元素，每个一个扇区，按此顺序"));
    SetControlId(m_table, kTable);
    m_elementId = MakeEdit(this, Tr("The number of the element shown", "当前元素的序号"), kElementId);
    // The number is the element's position in the list plus one, so it is shown but cannot be
    // typed.
    m_elementId->setReadOnly(true);
    m_elementColumn = MakeList(this, Tr("The column of the element's values", "元素数值列"), kElementColumn);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("The element's colour", "元素颜色"));
    SetControlId(m_colorButton, kElementColor);
    auto* addModify = new QPushButton(Tr("Add/Modify", "添加/修改"), this);
    addModify->setToolTip(Tr("Add the element, or change the one of this column", "添加元素，或修改该列的元素"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // this one instead of OK. The Delete button is set the same way.
    addModify->setAutoDefault(false);
    SetControlId(addModify, kAddModify);
    auto* remove = new QPushButton(Tr("Delete", "删除"), this);
    remove->setToolTip(Tr("Remove the element shown", "删除当前元素"));
    remove->setAutoDefault(false);
    SetControlId(remove, kDelete);

    auto* form = new QFormLayout;
    form->addRow(Tr("Assay Database", "化验数据库"), m_database);
    form->addRow(Tr("Hole ID", "钻孔编号"), m_holeId);
    form->addRow(Tr("From", "起始深度"), m_from);
    form->addRow(Tr("To", "终止深度"), m_to);
    form->addRow(Tr("Minmum Cylinder Size", "最小圆柱尺寸"), m_minSize);
    form->addRow(Tr("Maxmum Cylinder Size", "最大圆柱尺寸"), m_maxSize);
    form->addRow(Tr("Logarithm of Element Value", "元素值取对数"), m_logarithm);

    auto* elements = new QGroupBox(Tr("Assay Elements", "化验元素"), this);
    auto* elementForm = new QFormLayout;
    elementForm->addRow(Tr("Element ID", "元素序号"), m_elementId);
    elementForm->addRow(Tr("Assay Elements", "化验元素"), m_elementColumn);
    elementForm->addRow(Tr("Element Color", "元素颜色"), m_colorButton);
    auto* elementButtons = new QHBoxLayout;
    elementButtons->addStretch(1);
    elementButtons->addWidget(addModify);
    elementButtons->addWidget(remove);
    auto* elementSide = new QVBoxLayout;
    elementSide->addLayout(elementForm);
    elementSide->addLayout(elementButtons);
    elementSide->addStretch(1);
    auto* elementRow = new QHBoxLayout(elements);
    elementRow->addWidget(m_table, 1);
    elementRow->addLayout(elementSide);

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Use these assay inputs", "使用这些化验输入"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    // Never smaller than what the rows need, whatever the screen.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    outer->addLayout(form);
    outer->addWidget(elements, 1);
    outer->addWidget(buttons);
    setMinimumWidth(560);

    // QComboBox emits activated only for a choice made by the user. Code that sets the index
    // itself has to call the handler, as OnInitDialog does.
    connect(m_database, &QComboBox::activated, this, [this](int) { OnAssayDatabaseChanged(); });
    // cellClicked comes from the mouse only; ClickRow therefore calls the handler directly after
    // setting the current cell.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int, int) { OnElementTableClick(); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnElementColor(); });
    connect(addModify, &QPushButton::clicked, this, [this] { OnAddElement(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteElement(); });
}

CDlg3DDrillHoleAssay::~CDlg3DDrillHoleAssay() = default;

// The entry's item data, not its position, is the index into m_databases, because OnInitDialog
// skips null databases. With {A, null, B}, B is entry 1 but carries 2. Returns null when nothing
// is chosen or the index lies outside the vector.
ZrDataBase* CDlg3DDrillHoleAssay::ChosenDatabase() const
{
    const int entry = m_database->currentIndex();
    if (entry < 0)
        return nullptr;
    const int index = m_database->itemData(entry).toInt();
    return index >= 0 && size_t(index) < m_databases.size() ? m_databases[size_t(index)] : nullptr;
}

// Keeps m_color and the button in step. m_color is the colour that OnAddElement stores, so setting
// the button alone would show one colour and save another.
void CDlg3DDrillHoleAssay::SetCurrentColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

// Picks the parameters to work on: a copy of the layer's when a layer is edited, else the caller's
// block itself, else the dialog's own set. m_work points to the one picked, and the rest of the
// dialog reads and writes through it.
void CDlg3DDrillHoleAssay::OnInitDialog()
{
    if (m_layer) {
        // Reset first, so that fields not copied below start from their defaults and not from an
        // earlier call. The layer itself is not changed until OnOK rebuilds it.
        m_own = dh::DHGeoAssayParam();
        m_own.AssayDB = m_layer->AssayDB;
        m_own.AssayID = m_layer->AssayID;
        m_own.AssayFrom = m_layer->AssayFrom;
        m_own.AssayTo = m_layer->AssayTo;
        m_own.AssayMinDiameter = m_layer->AssayMinDiameter;
        m_own.AssayMaxDiameter = m_layer->AssayMaxDiameter;
        m_own.AssayIsLog = m_layer->AssayIsLog;
        m_own.Elements = m_layer->Elements;
        m_work = &m_own;
    } else {
        m_work = m_block ? m_block : &m_own;
    }
    // Adding and deleting work on m_elements, a copy; m_work gets the list back only at the end of
    // OnOK, so closing without OK drops the edits.
    m_elements.clear();
    m_current = -1;
    if (!m_work->Elements.empty()) {
        m_elements = m_work->Elements;
        m_current = 0;
    }
    // m_current is 0 only when the list has an entry, so reading element 0 is covered by the same
    // test.
    SetCurrentColor(m_current >= 0 ? m_elements[0].clrElement : kFirstElementColor);
    m_elementId->clear();

    m_database->clear();
    for (size_t i = 0; i < m_databases.size(); ++i)
        if (m_databases[i])
            m_database->addItem(m_databases[i]->GetDbName(), int(i));
    // The result is an index into m_databases, which findData turns into the list entry: with {A,
    // null, B}, a found 2 selects entry 1. When nothing is found, -1 clears the entry Qt selected
    // by itself while the list was filled.
    const int found = dh::FindDatabaseByFileName(m_databases, m_work->AssayDB);
    m_database->setCurrentIndex(found >= 0 ? m_database->findData(found) : -1);
    // This has to come before the stored columns are selected: the handler refills the column
    // lists and sets its guesses, which would otherwise overwrite the stored choices.
    if (m_database->currentIndex() >= 0)
        OnAssayDatabaseChanged();
    dh::SelectStoredColumn(*m_holeId, m_work->AssayID);
    dh::SelectStoredColumn(*m_from, m_work->AssayFrom);
    dh::SelectStoredColumn(*m_to, m_work->AssayTo);
    m_minSize->setText(zr::FormatTrimmed(m_work->AssayMinDiameter));
    m_maxSize->setText(zr::FormatTrimmed(m_work->AssayMaxDiameter));
    m_logarithm->clear();
    // The order of the two entries matters: OnOK takes index 0 as the logarithm being on.
    m_logarithm->addItems({Tr("YES", "是"), Tr("Don't Take Logarithm", "不取对数")});
    m_logarithm->setCurrentIndex(m_work->AssayIsLog != 0 ? 0 : 1);
    FillElementTable();
    // Runs after the table is filled, since the row must exist to become current; it brings the
    // first element's number, column and colour into the side controls.
    if (m_current >= 0)
        ClickRow(m_current);
}

// Refills the four column lists from the chosen database and preselects guessed hole, from and to
// columns. List positions serve as channel numbers throughout the dialog, so the names must stay
// in the order they arrive and no entry may be put in front of them.
void CDlg3DDrillHoleAssay::OnAssayDatabaseChanged()
{
    ZrDataBase* db = ChosenDatabase();
    if (!db)
        return;
    const QStringList names = dh::CurrentLineChannelNames(db);
    for (QComboBox* list : {m_holeId, m_from, m_to, m_elementColumn}) {
        list->clear();
        list->addItems(names);
        // Undoes Qt's own selection of the first entry. The element list gets no guess below, so
        // it stays without a choice and OnAddElement asks for one.
        list->setCurrentIndex(-1);
    }
    const dh::DrillIntervalGuess guess = dh::GuessDrillIntervalColumns(names, false);
    m_holeId->setCurrentIndex(guess.holeId);
    m_from->setCurrentIndex(guess.from);
    m_to->setCurrentIndex(guess.to);
    // The elements keep their column numbers when the database changes, so the rows are rebuilt
    // with the new names: an element with index 4 now shows the name at position 4.
    FillElementTable();
}

// Rebuilds all rows from m_elements, so it has to follow each change of that list. Without a
// chosen database it returns early and leaves the rows as they are.
void CDlg3DDrillHoleAssay::FillElementTable()
{
    ZrDataBase* db = ChosenDatabase();
    if (!db)
        return;
    const QStringList names = dh::CurrentLineChannelNames(db);
    // Going through 0 rows removes the old items, so that no text or background survives from the
    // former list.
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_elements.size()));
    for (size_t k = 0; k < m_elements.size(); ++k) {
        const dh::DHAssayElement& e = m_elements[k];
        // An element whose column the table no longer has shows the name it
        // was added with; OK refuses it.
        const QString name = e.ElementIndex >= 0 && e.ElementIndex < names.size() ? names[e.ElementIndex] : e.ElementName;
        // Numbers come from the position, so deleting the second of three elements turns the third
        // into number 2.
        m_table->setItem(int(k), 0, dh::CentredTableItem(QString::number(k + 1)));
        m_table->setItem(int(k), 1, dh::CentredTableItem(name));
        m_table->setItem(int(k), 2, dh::CentredTableItem(QString()));
    }
    // Has to follow the loop above, because it colours existing items and skips empty cells.
    OnElementTableCustomDraw();
    // Restores the current row lost with the old rows. Setting the cell does not emit cellClicked,
    // so the side controls are left alone.
    if (m_current >= 0 && size_t(m_current) < m_elements.size()) {
        m_table->setCurrentCell(m_current, 0);
        m_table->scrollToItem(m_table->item(m_current, 0));
    }
}

void CDlg3DDrillHoleAssay::OnElementTableCustomDraw()
{
    const QBrush white(zr::scene3d::ColorFromRef(0xFFFFFF));
    // Bounded by both counts, as the table can lag behind m_elements when FillElementTable
    // returned early.
    for (int r = 0; r < m_table->rowCount() && size_t(r) < m_elements.size(); ++r)
        for (int c = 0; c < m_table->columnCount(); ++c)
            if (QTableWidgetItem* item = m_table->item(r, c))
                item->setBackground(c == 2 ? QBrush(zr::scene3d::ColorFromRef(m_elements[size_t(r)].clrElement)) : white);
}

void CDlg3DDrillHoleAssay::ClickRow(int row)
{
    m_table->setCurrentCell(row, 0);
    OnElementTableClick();
}

// Makes the table's current row the current element and copies it to the side controls. With no
// current row, or one beyond the list, nothing changes.
void CDlg3DDrillHoleAssay::OnElementTableClick()
{
    const int row = m_table->currentRow();
    if (row < 0 || size_t(row) >= m_elements.size())
        return;
    m_current = row;
    const dh::DHAssayElement& e = m_elements[size_t(row)];
    m_elementId->setText(QString::number(row + 1));
    // A column number the current list does not reach selects nothing, so Add/Modify demands a
    // column before it stores anything.
    m_elementColumn->setCurrentIndex(e.ElementIndex >= 0 && e.ElementIndex < m_elementColumn->count() ? e.ElementIndex
                                                                                                      : -1);
    SetCurrentColor(e.clrElement);
}

// Changes only m_color and the button. The element itself takes the colour when Add/Modify is
// pressed. The local copy keeps m_color untouched when no colour is picked.
void CDlg3DDrillHoleAssay::OnElementColor()
{
    std::uint32_t picked = m_color;
    if (zr::PickPlainColorRef(m_color, picked, this))
        SetCurrentColor(picked);
}

// The column decides between changing and adding, not the selected row. With elements on columns 3
// and 5, choosing 5 changes the second one; choosing 7 appends a third, even while another row is
// current. The same column thus is not added twice here.
void CDlg3DDrillHoleAssay::OnAddElement()
{
    ClearCheckSet();
    AddCheckComboBox(m_elementColumn, kTextNotEmpty, true, Tr("Assay Elements", "化验元素"));
    if (!CheckControlSet())
        return;
    const int channel = m_elementColumn->currentIndex();
    const QString name = m_elementColumn->currentText();
    size_t k = 0;
    // Stops at the first element of this column, or at the list's size when there is none, which
    // is the sign to append.
    while (k < m_elements.size() && m_elements[k].ElementIndex != channel)
        ++k;
    if (k < m_elements.size()) {
        // The name is stored beside the index because FillElementTable falls back on it, and OnOK
        // names the element by it, when the column does not exist.
        m_elements[k].ElementName = name;
        m_elements[k].clrElement = m_color;
        m_current = int(k);
    } else {
        dh::DHAssayElement e;
        e.ElementName = name;
        e.ElementIndex = channel;
        e.clrElement = m_color;
        m_elements.push_back(std::move(e));
        m_current = int(m_elements.size()) - 1;
        m_elementId->setText(QString::number(m_elements.size()));
    }
    FillElementTable();
}

void CDlg3DDrillHoleAssay::OnDeleteElement()
{
    if (m_current >= 0 && size_t(m_current) < m_elements.size()) {
        m_elements.erase(m_elements.begin() + m_current);
        // Moves to the element before the deleted one: of three, deleting index 2 makes 1 current.
        // Deleting index 0 gives -1, which the next test turns into the last remaining element, or
        // leaves at -1 when the list is empty.
        --m_current;
        if (m_current < 0 || size_t(m_current) >= m_elements.size())
            m_current = int(m_elements.size()) - 1;
    }
    FillElementTable();
}

// Runs in stages: control checks, element checks, the rebuild when a layer is edited, then the
// write to m_work. Each failure returns false before accept(), so the dialog stays open with its
// inputs.
bool CDlg3DDrillHoleAssay::OnOK()
{
    if (!m_work)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_database, kTextNotEmpty, true, Tr("Assay Database", "化验数据库"));
    AddCheckComboBox(m_holeId, kTextNotEmpty, true, Tr("Hole ID", "钻孔编号"));
    AddCheckComboBox(m_from, kTextNotEmpty, true, Tr("From", "起始深度"));
    AddCheckComboBox(m_to, kTextNotEmpty, true, Tr("To", "终止深度"));
    AddCheckComboBox(m_logarithm, kTextNotEmpty, true, Tr("Logarithm of Element Value", "元素值取对数"));
    AddCheckEditBox(m_minSize, kPositiveReal, true, Tr("Minmum Cylinder Size", "最小圆柱尺寸"));
    AddCheckEditBox(m_maxSize, kPositiveReal, true, Tr("Maxmum Cylinder Size", "最大圆柱尺寸"));
    if (!CheckControlSet())
        return false;
    // The check set covers single controls only, so the element list is tested apart.
    if (m_elements.empty()) {
        zr::ZrMessageBox::Show(Tr("Please add at least one assay element!", "请至少添加一个化验元素！"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    ZrDataBase* db = ChosenDatabase();
    // The block takes the database before the elements are checked: the
    // drawing dialog keeps it even when an element stops OK.
    m_work->database = db;
    m_work->AssayDB = db->GetDbPath();
    // An element may have been added under another database with more columns. With 5 channels the
    // valid indices are 0 to 4, so an element with index 5 is refused and named in the message.
    const int channels = db->GetChannelCount();
    for (const dh::DHAssayElement& e : m_elements)
        if (e.ElementIndex < 0 || e.ElementIndex >= channels) {
            zr::ZrMessageBox::Show(Tr("Assay element %1 does not exist!", "化验元素%1不存在！").arg(e.ElementName),
                                   QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
            return false;
        }
    // Both texts have gone through the positive-number check above, so the results of the parsing
    // are not tested again.
    double minSize = 0, maxSize = 0;
    zr::ParseDouble(m_minSize->text(), minSize);
    zr::ParseDouble(m_maxSize->text(), maxSize);
    const int isLog = m_logarithm->currentIndex() == 0 ? 1 : 0;

    if (m_layer) {
        // Built apart first: a table that cannot be read leaves the layer,
        // the settings and the dialog's inputs as they were.
        dh::C3DDrillHoleAssay built;
        built.AssayDB = db->GetDbPath();
        built.AssayID = m_holeId->currentIndex();
        built.AssayFrom = m_from->currentIndex();
        built.AssayTo = m_to->currentIndex();
        built.AssayMinDiameter = minSize;
        built.AssayMaxDiameter = maxSize;
        built.AssayIsLog = isLog;
        built.Elements = m_elements;
        // The dialog has no control for the traces, so they are carried over from the edited
        // layer; without this the new layer would be built with none of them.
        built.Traces = m_layer->Traces;
        if (!zr::scene3d::drillholes::RebuildDrillIntervalLayer(*m_layer, built, db, m_scene, this))
            return false;
    }
    // Reached only after the checks and, for a layer, the rebuild have succeeded, so the element
    // list and the columns in m_work change together.
    m_work->Elements = m_elements;
    m_work->AssayID = m_holeId->currentIndex();
    m_work->AssayFrom = m_from->currentIndex();
    m_work->AssayTo = m_to->currentIndex();
    m_work->AssayMinDiameter = minSize;
    m_work->AssayMaxDiameter = maxSize;
    m_work->AssayIsLog = isLog;
    // Must follow the assignments above, because the settings are written from m_work. A block's
    // inputs are not saved here.
    if (m_layer)
        SaveAssaySettings();
    accept();
    return true;
}

// Stores the inputs in m_work under the dialog's settings section. Settings that are not open are
// passed over silently, and OnOK still closes the dialog.
void CDlg3DDrillHoleAssay::SaveAssaySettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen() || !m_work)
        return;
    dh::SaveAssaySettings(settings, *m_work);
    settings.Write();
}
