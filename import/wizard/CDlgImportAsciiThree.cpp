/*
 * Lets the user set the type and parameters of text file columns over a preview grid, then hands
 * the result to the sheet's write calls. OnInitPage copies the sheet's settings into the page;
 * edits change that copy, which goes back to the sheet on Back or into the write call on Finish.
 * The controls show one column at a time, so SaveColumnParameters has to run before another column
 * is shown in them. m_updating silences the grid and data type signals while code sets the
 * widgets. The second dialog sorts columns between two lists and returns a changed copy of the
 * column list.
 */
#include "import/wizard/CDlgImportAsciiThree.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "database/formats/CDlgDataFormatManage.h"
#include "import/wizard/CDlgImportAsciiBatchDialogs.h"
#include "import/wizard/ZrImportPreviewModel.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/ui/ZrUiSeams.h"

using namespace zr::importwiz;

namespace {

void Tell(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Information, parent);
}

} // namespace

// Builds the widgets first and connects them last, so the defaults set here trigger no handler.
// OnInitPage supplies the column data later.
CDlgImportAsciiThree::CDlgImportAsciiThree(CDlgImportAsciiSheet& sheet, bool batch)
    : ZrImportPage(sheet), m_batch(batch)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Specify types and parameter settings for column data"), this));
    auto* top = new QHBoxLayout;

    auto* typeBox = new QGroupBox(tr("Column Type"), this);
    auto* typeGrid = new QGridLayout(typeBox);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(false);  // all four are unchecked while switching
    // The type value doubles as the button's id in the group, which is how idClicked reports it to
    // OnColumnType and how TypeRadio finds the button.
    const struct {
        int type;
        const char* text;
        const char* tip;
    } radios[] = {
        {NotInput, "Not Input", "The column is not imported"},
        {Data, "Data", "The column becomes one channel"},
        {Lines, "Lines", "The column names the lines: a new line starts where its value changes"},
        {Array, "Array", "The column and the next ones (see Amount) become one array channel"},
    };
    int row = 0;
    for (const auto& r : radios) {
        auto* b = new QRadioButton(tr(r.text), typeBox);
        b->setToolTip(tr(r.tip));
        m_types->addButton(b, r.type);
        typeGrid->addWidget(b, row++, 0);
        // The button is hidden, not left out: it still takes its grid row, so Array stays beside
        // the Amount field in row 3, and ShowCurrentColumn can still check it for a batch line
        // column.
        if (m_batch && r.type == Lines)
            b->hide();
    }
    typeGrid->addWidget(new QLabel(tr("Amount"), typeBox), 3, 1);
    m_amount = new QLineEdit(typeBox);
    // An empty field and a lone "-" also match, so editingFinished fires for them too. toInt gives
    // 0 for both, and OnAmountEdited does nothing with 0.
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), this));
    m_amount->setToolTip(tr("Number of columns of the array"));
    m_amount->setMinimumWidth(60);
    typeGrid->addWidget(m_amount, 3, 2);
    m_multi = new QPushButton(tr("Not Input(Multi)"), typeBox);
    m_multi->setToolTip(tr("Choose the imported and the not imported columns all at once"));
    typeGrid->addWidget(m_multi, 0, 1, 1, 2);
    top->addWidget(typeBox);

    auto* params = new QGroupBox(tr("Parameter Settings"), this);
    auto* form = new QFormLayout(params);
    m_name = new QLineEdit(params);
    m_name->setToolTip(tr("Name of the channel (of the array, on its first column)"));
    form->addRow(tr("Column Name"), m_name);
    m_dataType = new QComboBox(params);
    m_dataType->addItems({tr("Value"), tr("String")});
    m_dataType->setToolTip(tr("Numbers or text"));
    form->addRow(tr("Data Type"), m_dataType);
    auto* formatRow = new QHBoxLayout;
    m_dataFormat = new QComboBox(params);
    m_dataFormat->setToolTip(tr("How a value is written: a plain number, or a date, time or angle format"));
    m_dataFormat->setMinimumContentsLength(16);
    m_add = new QPushButton(tr("Add"), params);
    m_add->setToolTip(tr("Manage the date, time and angle formats"));
    formatRow->addWidget(m_dataFormat, 1);
    formatRow->addWidget(m_add);
    form->addRow(tr("Data Format"), formatRow);
    m_clear = new QLineEdit(params);
    m_clear->setToolTip(tr("Characters removed from every value of the column; use ',' or 'space' between several"));
    form->addRow(tr("Clear Character"), m_clear);
    m_null = new QLineEdit(params);
    m_null->setToolTip(tr("A value equal to this text (ignoring case) is left empty"));
    form->addRow(tr("Null"), m_null);
    top->addWidget(params, 1);

    auto* right = new QFormLayout;
    // Outside batch mode these two widgets stay null, so code that touches them has to check
    // m_batch first.
    if (m_batch) {
        m_lineNaming = new QComboBox(this);
        m_lineNaming->addItems({tr("The file name is the line name"), tr("Define line name"),
                                tr("Specify column as line name"), tr("Merge to the same line")});
        m_lineNaming->setToolTip(tr("How the lines of the files are named"));
        m_parameter = new QPushButton(tr("Parameter"), this);
        m_parameter->setToolTip(tr("Settings of the chosen line naming"));
        right->addRow(m_lineNaming);
        right->addRow(m_parameter);
    }
    m_mode = new QComboBox(this);
    // The index of the chosen entry is passed as it is to WriteSingle and WriteBatch, so the order
    // of these entries must match what the writer expects.
    m_mode->addItems({tr("Merge"), tr("Append"), tr("Replace"), tr("Merge Append"), tr("Merge Replace")});
    m_mode->setCurrentIndex(1);
    m_mode->setToolTip(tr("How rows are written into lines that already exist"));
    right->addRow(tr("Input Mode"), m_mode);
    m_status = new QLabel(tr("Status"), this);
    right->addRow(m_status);
    top->addLayout(right);
    layout->addLayout(top);

    m_model = new ZrImportPreviewModel(this);
    m_grid = new QTableView(this);
    // The model has to be set before selectionModel() is connected below, because setModel gives
    // the view a new selection model.
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectColumns);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setToolTip(tr("Click a column to set its type and parameters"));
    layout->addWidget(m_grid, 1);

    // idClicked and editingFinished come from user action, not from setChecked or setText, so
    // these handlers need no m_updating check. The combo and grid signals also fire on changes
    // made by code.
    connect(m_types, &QButtonGroup::idClicked, this, [this](int id) { OnColumnType(id); });
    connect(m_amount, &QLineEdit::editingFinished, this, &CDlgImportAsciiThree::OnAmountEdited);
    connect(m_name, &QLineEdit::editingFinished, this, &CDlgImportAsciiThree::OnNameEdited);
    connect(m_clear, &QLineEdit::editingFinished, this, &CDlgImportAsciiThree::OnClearEdited);
    connect(m_dataType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            OnDataTypeChanged();
    });
    connect(m_add, &QPushButton::clicked, this, &CDlgImportAsciiThree::OnAdd);
    connect(m_multi, &QPushButton::clicked, this, &CDlgImportAsciiThree::OnNotInputMulti);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& now) {
                if (!m_updating && now.isValid())
                    SelectColumn(now.column());
            });
    // Needed beside currentColumnChanged: a grid without rows has no valid index to become
    // current, but its header can still be clicked. When both signals arrive for one click, the
    // second call just stores and shows the same column again.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (!m_updating)
            SelectColumn(c);
    });
    if (m_batch) {
        connect(m_lineNaming, &QComboBox::currentIndexChanged, this, [this](int m) { SetLineNaming(m); });
        connect(m_parameter, &QPushButton::clicked, this, &CDlgImportAsciiThree::OnParameter);
    }
}

QString CDlgImportAsciiThree::HelpTopic() const
{
    return m_batch ? QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\ASCIIBatchImportWizard3-3.htm")
                   : QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\ASCIIImportWizard3-3.htm");
}

// Gives null for an id that is not in the group.
QRadioButton* CDlgImportAsciiThree::TypeRadio(int type) const
{
    return qobject_cast<QRadioButton*>(m_types->button(type));
}

// The position in this combo is what a column stores as m_nDataFormat, so the list has to keep the
// order of m_zrDataFormat.
void CDlgImportAsciiThree::FillFormats()
{
    m_dataFormat->clear();
    m_dataFormat->addItems(ProcessTools::m_zrDataFormat.GetAllFormatName());
}

// Takes a fresh working copy of the sheet's settings, so a return to this page picks up what was
// changed on the pages before it.
void CDlgImportAsciiThree::OnInitPage()
{
    const CDlgImportAsciiSheet& s = Sheet();
    m_nSplitByWidth = s.m_nSplitByWidth;
    m_nHeaderRow = s.m_nHeaderRow;
    m_nUnitRow = s.m_nUnitRow;
    m_nDataStartRow = s.m_nDataStartRow;
    m_nPreviewRows = s.m_nPreviewRows;
    m_sepOptions = s.m_sepOptions;
    m_arrColumns = s.m_arrColumns;
    m_arrWidths = s.m_arrWidths;
    m_updating = true;
    FillFormats();
    m_mode->setCurrentIndex(1);
    if (m_batch)
        m_lineNaming->setCurrentIndex(0);
    m_updating = false;
    // Called directly because setCurrentIndex(0) emits nothing when the combo already stands at 0,
    // and line columns in the fresh copy still have to become Data.
    if (m_batch)
        SetLineNaming(0);
    m_current = -1;
    const bool any = !m_arrColumns.empty();
    SetControlsEnabled(any);
    if (any) {
        // m_current is set first because FillPreview selects that column in the grid.
        // ShowCurrentColumn then narrows what SetControlsEnabled switched on, down to what the
        // column's type allows.
        m_current = 0;
        FillPreview();
        ShowCurrentColumn();
    } else {
        m_model->Clear();
    }
}

void CDlgImportAsciiThree::OnSetActive()
{
    Sheet().SetWizardButtons(CDlgImportAsciiSheet::kBack | CDlgImportAsciiSheet::kFinish);
}

// The null text and the data format have no change handler of their own, so without the save here
// the last edits to them would be lost. Only the column list goes back, since the page changes
// none of the other settings it copied.
bool CDlgImportAsciiThree::OnWizardBack()
{
    SaveColumnParameters(m_current);
    Sheet().m_arrColumns = m_arrColumns;
    return true;
}

// The Not Input(Multi) button and the input mode are left alone; with no columns, OnNotInputMulti
// and OnWizardFinish return early by themselves.
void CDlgImportAsciiThree::SetControlsEnabled(bool enabled)
{
    for (QAbstractButton* b : m_types->buttons())
        b->setEnabled(enabled);
    m_amount->setEnabled(enabled);
    SetParametersEnabled(enabled);
    m_grid->setEnabled(enabled);
}

// OnDataTypeChanged reads the enabled state of m_name as the state of this whole group, so m_name
// has to stay in the list.
void CDlgImportAsciiThree::SetParametersEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_dataType, m_dataFormat, m_clear, m_null, m_add})
        w->setEnabled(enabled);
}

void CDlgImportAsciiThree::SelectColumn(int column)
{
    if (column < 0 || static_cast<size_t>(column) >= m_arrColumns.size())
        return;
    // Must come before m_current changes: the controls still hold the old column's values. Going
    // from column 0 to column 2 stores them under 0, then shows 2.
    SaveColumnParameters(m_current);
    m_current = column;
    // selectColumn moves the grid's current index, which would call this method again through
    // currentColumnChanged.
    m_updating = true;
    m_grid->selectColumn(column);
    m_updating = false;
    ShowCurrentColumn();
}

// Writes to the record that RecordOf names, which for an array element is the array's first
// column. The name is not stored here but in OnNameEdited, and the amount in OnAmountEdited.
void CDlgImportAsciiThree::SaveColumnParameters(int c)
{
    const int rec = RecordOf(m_arrColumns, c);
    if (rec < 0)
        return;
    ColumnParam& col = m_arrColumns[static_cast<size_t>(rec)];
    // A combo without a selection reports -1, which is stored as 0. Text columns store format 0
    // whatever the format combo shows, because the format applies to values only.
    col.m_nDataType = std::max(0, m_dataType->currentIndex());
    col.m_nDataFormat = col.m_nDataType == 0 ? std::max(0, m_dataFormat->currentIndex()) : 0;
    col.m_strClearChars = m_clear->text();
    col.m_strNull = m_null->text();
}

// Runs on the user's change of type and also from ShowCurrentColumn, whose own change of the combo
// is silenced by m_updating.
void CDlgImportAsciiThree::OnDataTypeChanged()
{
    const bool value = m_dataType->currentIndex() == 0;
    if (!value && m_dataFormat->count() > 0)
        m_dataFormat->setCurrentIndex(0);
    // m_name stands for the whole parameter group here: when the group is off, as for a column
    // that is not imported, the format must stay off even if the type is a value.
    m_dataFormat->setEnabled(value && m_name->isEnabled());
}

// Brings the controls, grid colours and status in line with m_current. It leaves m_updating false
// on return, so a caller that needs the flag afterwards has to set it again.
void CDlgImportAsciiThree::ShowCurrentColumn()
{
    const int rec = RecordOf(m_arrColumns, m_current);
    if (rec < 0)
        return;
    // The type comes from the column itself, the parameters from its record. With an array over
    // columns 3 to 5 and column 4 current, col is column 4 and shown is column 3.
    const ColumnParam& col = m_arrColumns[static_cast<size_t>(m_current)];
    const ColumnParam& shown = m_arrColumns[static_cast<size_t>(rec)];
    m_updating = true;
    // The group is not exclusive, so a click may leave two buttons checked or none. Clearing all
    // of them and checking at most one below restores a single choice.
    for (QAbstractButton* b : m_types->buttons()) {
        b->setEnabled(true);
        b->setChecked(false);
    }
    m_amount->setEnabled(false);
    // An amount left from another column would size the next array.
    if (col.m_nColumnType != Array)
        m_amount->clear();
    m_name->setText(shown.m_strName);
    m_dataType->setCurrentIndex(std::clamp(shown.m_nDataType, 0, 1));
    // A stored format beyond the end of the list falls back to the first entry, and to no
    // selection if the list is empty. With 5 formats, a stored 7 shows entry 0.
    m_dataFormat->setCurrentIndex(shown.m_nDataFormat >= 0 && shown.m_nDataFormat < m_dataFormat->count()
                                      ? shown.m_nDataFormat
                                      : (m_dataFormat->count() > 0 ? 0 : -1));
    m_null->setText(shown.m_strNull);
    m_clear->setText(shown.m_strClearChars);
    switch (col.m_nColumnType) {
    case Data:
        SetParametersEnabled(true);
        TypeRadio(Data)->setChecked(true);
        break;
    case Array:
        SetParametersEnabled(true);
        // Only the first column can change the type or size of the array. On a later element no
        // type button is checked, but the parameters stay editable and go to the first column's
        // record.
        if (rec == m_current) {
            TypeRadio(Array)->setChecked(true);
            m_amount->setEnabled(true);
            m_amount->setText(QString::number(ArraySize(m_arrColumns, rec)));
        } else {
            // An array is edited through its first column.
            for (QAbstractButton* b : m_types->buttons())
                b->setEnabled(false);
        }
        break;
    case Lines:
        SetParametersEnabled(false);
        TypeRadio(Lines)->setChecked(true);
        // In batch mode the line column is chosen through the line naming, so it cannot be changed
        // with the type buttons.
        if (m_batch)
            for (QAbstractButton* b : m_types->buttons())
                b->setEnabled(false);
        break;
    default:
        SetParametersEnabled(false);
        TypeRadio(NotInput)->setChecked(true);
        break;
    }
    m_updating = false;
    // The combo's signal was silenced above, so the format combo's enabled state is settled here.
    // The other types keep all parameters disabled and need no such step.
    if (col.m_nColumnType == Data || col.m_nColumnType == Array)
        OnDataTypeChanged();

    // Colours tell the types apart at a glance.
    std::vector<QColor> colours;
    colours.reserve(m_arrColumns.size());
    // A column that is its own record is the first of its array and gets the stronger colour. For
    // an array over columns 2 to 4, column 2 is strong and 3 and 4 are pale. Data and line columns
    // are both white.
    for (size_t i = 0; i < m_arrColumns.size(); ++i) {
        const ColumnParam& c = m_arrColumns[i];
        if (c.m_nColumnType == NotInput)
            colours.emplace_back(180, 180, 180);
        else if (c.m_nColumnType == Array && RecordOf(m_arrColumns, static_cast<int>(i)) == static_cast<int>(i))
            colours.push_back(m_batch ? QColor(205, 255, 203) : QColor(255, 191, 128));
        else if (c.m_nColumnType == Array)
            colours.emplace_back(255, 213, 170);
        else
            colours.emplace_back(Qt::white);
    }
    m_model->SetColumnColours(std::move(colours));
    UpdateStatus();
}

void CDlgImportAsciiThree::UpdateColumnTitles()
{
    m_model->SetTitles(ColumnTitles(m_arrColumns));
}

void CDlgImportAsciiThree::UpdateStatus()
{
    // With no columns the label keeps its last text.
    if (!m_arrColumns.empty())
        m_status->setText(StatusText(m_arrColumns));
}

// Rebuilds the cells from the sheet's raw rows, with the same separators, widths and clear
// characters that Finish passes to the writer. Characters are cleared twice: from the whole line
// before it is split, then from the cells by column.
void CDlgImportAsciiThree::FillPreview()
{
    if (m_arrColumns.empty()) {
        m_model->Clear();
        return;
    }
    QStringList lineClear, seps;
    m_sepOptions.GetClearCharacters(lineClear);
    m_sepOptions.GetSeparators(seps);
    std::vector<QStringList> columnClear(m_arrColumns.size());
    // The characters are read from the record, so the elements of an array share those of its
    // first column.
    for (size_t i = 0; i < m_arrColumns.size(); ++i)
        m_arrColumns[static_cast<size_t>(RecordOf(m_arrColumns, static_cast<int>(i)))].GetClearCharacters(columnClear[i]);
    SplitSettings split;
    split.fixedWidth = m_nSplitByWidth != 0;
    split.widths = m_arrWidths;
    split.repeat = m_sepOptions.m_nRepeat;

    // Fixed width splitting reads its own set of rows, since the column positions depend on the
    // text of the line.
    const QStringList& rows = split.fixedWidth ? Sheet().FixedWidthRows() : Sheet().PreviewRows();
    std::vector<QStringList> grid;
    std::vector<int> numbers;
    // The preview limit counts from the top of the file, not from the first data row. With 20
    // preview rows and data starting at index 5, rows 5 to 19 are shown, numbered 6 to 20. If the
    // data starts at or after the limit, the grid is empty.
    const qsizetype end = std::min<qsizetype>(rows.size(), std::max(m_nPreviewRows, 0));
    for (qsizetype i = std::max(m_nDataStartRow, 0); i < end; ++i) {
        // Fixed widths count characters from the line's start: no trimming there.
        QString text = split.fixedWidth ? rows[i] : rows[i].trimmed();
        ClearCharacters(text, lineClear, m_sepOptions.m_nRetain);
        QStringList fields;
        SplitImportLine(text, seps, split, fields);
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(m_arrColumns.size()));
        // The cells follow the column list, not the line. With 4 columns, a line of 3 fields gets
        // an empty last cell, and the fifth field of a longer line is dropped.
        for (size_t c = 0; c < m_arrColumns.size(); ++c) {
            QString cell = static_cast<qsizetype>(c) < fields.size() ? fields[static_cast<qsizetype>(c)] : QString();
            ClearCharacters(cell, columnClear[c], 0);
            cells.append(cell);
        }
        grid.push_back(std::move(cells));
        numbers.push_back(static_cast<int>(i + 1));
    }
    // Replacing the content and selecting the column again can both move the grid's current index,
    // which must not count as a click by the user.
    m_updating = true;
    m_model->SetContent(ColumnTitles(m_arrColumns), std::move(grid), std::move(numbers), false);
    const int available = m_grid->viewport()->width();
    // The columns share the visible width but get at least 100 pixels: 800 pixels give 4 columns
    // 200 each, while 20 columns would get 40 and so take 100. A longer title widens its column
    // further. The division is sound because an empty list has returned above.
    const int width = std::max(100, available / static_cast<int>(m_arrColumns.size()));
    const QStringList titles = m_model->Titles();
    for (int c = 0; c < static_cast<int>(m_arrColumns.size()); ++c)
        m_grid->setColumnWidth(c, std::max(width, m_grid->fontMetrics().horizontalAdvance(titles[c]) + 24));
    if (m_current >= 0)
        m_grid->selectColumn(m_current);
    m_updating = false;
}

// After the range check, every path ends in ShowCurrentColumn, which also puts the type buttons
// back in order when the click was refused or changed nothing.
void CDlgImportAsciiThree::OnColumnType(int type)
{
    const int c = m_current;
    if (c < 0 || static_cast<size_t>(c) >= m_arrColumns.size())
        return;
    ColumnParam& col = m_arrColumns[static_cast<size_t>(c)];
    if (type == NotInput || type == Data || type == Lines) {
        // The array is dissolved before this column gets its new type, so that the other columns
        // are not left as elements of an array that has lost a member.
        if (col.m_nColumnType == Array)
            DissolveArray(m_arrColumns, c);
    }
    if (type == NotInput || type == Data) {
        col.m_nColumnType = type;
        col.m_nArrayIndex = -1;
    } else if (type == Array) {
        // A column already in an array is left as it is; its size changes through OnAmountEdited.
        if (col.m_nColumnType != Array) {
            bool ok = false;
            // An empty or unreadable amount counts as 1. ShowCurrentColumn empties the field for
            // columns that are not arrays, so a plain click on Array starts with one column.
            // MakeArray may take a different number than asked, and the field shows the number
            // taken.
            const int n = m_amount->text().trimmed().toInt(&ok);
            const int taken = MakeArray(m_arrColumns, c, ok ? n : 1);
            m_amount->setText(QString::number(taken));
        }
    } else if (type == Lines) {
        // A message that is not empty means the column was refused as line column. Showing the
        // column again moves the check mark back to its real type.
        const QString message = MakeLineColumn(m_arrColumns, c);
        if (!message.isEmpty()) {
            Tell(message, this);
            ShowCurrentColumn();
            return;
        }
    }
    UpdateColumnTitles();
    // Saves what is still in the controls before ShowCurrentColumn overwrites them, so a null text
    // typed just before the click survives the change of type.
    SaveColumnParameters(c);
    ShowCurrentColumn();
}

// Works only on the first column of an array, the one place where the amount is editable.
void CDlgImportAsciiThree::OnAmountEdited()
{
    const int c = m_current;
    if (RecordOf(m_arrColumns, c) != c || m_arrColumns[static_cast<size_t>(c)].m_nColumnType != Array)
        return;
    const QString text = m_amount->text().trimmed();
    if (!ProcessTools::IsInteger(text))
        return;
    const int n = text.toInt();
    // Zero leaves the array as it is; so does text that toInt cannot read, since it also gives 0.
    if (n == 0)
        return;
    bool crossed = false;
    const int taken = ResizeArray(m_arrColumns, c, n, crossed);
    if (crossed)
        Tell(ArrayCrossMessage(), this);
    // The number really taken replaces the number typed, as the array may not get every column
    // asked for.
    if (n > 0)
        m_amount->setText(QString::number(taken));
    UpdateColumnTitles();
    ShowCurrentColumn();
    // ShowCurrentColumn has just rewritten or cleared the field, so a negative entry is put back
    // after it: typing -3 leaves -3 on display.
    if (n < 0)
        m_amount->setText(text);
}

void CDlgImportAsciiThree::OnNameEdited()
{
    const int rec = RecordOf(m_arrColumns, m_current);
    if (rec < 0)
        return;
    ColumnParam& col = m_arrColumns[static_cast<size_t>(rec)];
    // editingFinished also fires when the field is left unchanged, and then nothing needs to be
    // redrawn.
    if (col.m_strName == m_name->text())
        return;
    col.m_strName = m_name->text();
    UpdateColumnTitles();
    UpdateStatus();
}

void CDlgImportAsciiThree::OnClearEdited()
{
    const int rec = RecordOf(m_arrColumns, m_current);
    if (rec < 0)
        return;
    m_arrColumns[static_cast<size_t>(rec)].m_strClearChars = m_clear->text();
    // The whole preview is rebuilt because the shown cells have already lost the cleared
    // characters. Starting from the raw rows brings them back when the user shortens the list.
    FillPreview();
}

void CDlgImportAsciiThree::OnAdd()
{
    // With nobody at the screen, a modal dialog would wait for an answer that never comes. The
    // other two dialog handlers have the same check.
    if (zr::ZrUiScript::IsUnattended())
        return;
    CDlgDataFormatManage dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The list may have changed under the selection: nothing stays selected.
    m_updating = true;
    FillFormats();
    // If the user picks no new format, SaveColumnParameters later stores this -1 as 0, the first
    // entry.
    m_dataFormat->setCurrentIndex(-1);
    m_updating = false;
}

// Overwrites the controls without saving them, so the caller has to save the current column first.
// The cells are not rebuilt, which is enough for the multi-column dialog because it changes types
// only.
void CDlgImportAsciiThree::SetColumns(const ColumnParamList& columns)
{
    m_arrColumns = columns;
    // A current column beyond the end of the new list falls back to the first one, or to -1 if the
    // list is empty.
    if (m_current >= 0 && static_cast<size_t>(m_current) >= m_arrColumns.size())
        m_current = m_arrColumns.empty() ? -1 : 0;
    UpdateColumnTitles();
    ShowCurrentColumn();
}

void CDlgImportAsciiThree::OnNotInputMulti()
{
    if (m_arrColumns.empty() || zr::ZrUiScript::IsUnattended())
        return;
    // The dialog works on a copy taken now, and that copy replaces the whole list on OK; edits
    // saved any later would be overwritten.
    SaveColumnParameters(m_current);
    CDlgImportAscii_SelNotMulti dlg(m_arrColumns, this);
    if (dlg.exec() == QDialog::Accepted)
        SetColumns(dlg.Result());
}

void CDlgImportAsciiThree::SetLineNaming(int mode)
{
    if (!m_batch)
        return;
    // Brings the combo in step first. The signal calls this method again with matching values, and
    // that inner call does the work, so the outer one has to return.
    if (m_lineNaming->currentIndex() != mode) {
        m_lineNaming->setCurrentIndex(mode);  // comes back here through the signal
        return;
    }
    // Only modes 1 and 2 have a dialog in OnParameter.
    m_parameter->setEnabled(mode == 1 || mode == 2);
    // Only mode 2 takes line names from a column. In the other modes a line column becomes an
    // ordinary channel, so that it does not affect the naming.
    if (mode != 2) {
        bool changed = false;
        for (ColumnParam& c : m_arrColumns) {
            if (c.m_nColumnType == Lines) {
                c.m_nColumnType = Data;
                changed = true;
            }
        }
        if (changed && m_current >= 0)
            ShowCurrentColumn();
    }
}

// Gives -1 outside batch mode, where the combo does not exist.
int CDlgImportAsciiThree::LineNaming() const
{
    return m_batch ? m_lineNaming->currentIndex() : -1;
}

void CDlgImportAsciiThree::SetBatchLineColumn(int column)
{
    // An array element cannot name lines; taking one out would break up the array.
    if (column < 0 || static_cast<size_t>(column) >= m_arrColumns.size() ||
        m_arrColumns[static_cast<size_t>(column)].m_nColumnType == Array)
        return;
    // The old line column is released before the new one is set, which keeps a single line column.
    // The order also covers choosing the same column again: it becomes Data, then Lines once more.
    const int previous = LineColumn(m_arrColumns);
    if (previous >= 0)
        m_arrColumns[static_cast<size_t>(previous)].m_nColumnType = Data;
    m_arrColumns[static_cast<size_t>(column)].m_nColumnType = Lines;
    m_arrColumns[static_cast<size_t>(column)].m_nArrayIndex = -1;
    if (m_current >= 0)
        ShowCurrentColumn();
}

void CDlgImportAsciiThree::OnParameter()
{
    if (zr::ZrUiScript::IsUnattended())
        return;
    const int mode = LineNaming();
    if (mode == 1) {
        // The dialog starts from the current settings, and they change only when it is accepted.
        CDlgImportAsciiThreeBatch_UserLine dlg(m_strLineType, m_nStartLine, m_nLineIncrement, this);
        if (dlg.exec() == QDialog::Accepted) {
            m_strLineType = dlg.LineType();
            m_nStartLine = dlg.StartLine();
            m_nLineIncrement = dlg.Increment();
        }
    } else if (mode == 2) {
        QStringList names;
        // Maps a row of the dialog to a column index, because array columns are skipped. With
        // columns 1 and 2 forming an array among four, candidates is {0, 3}, and choosing row 1
        // gives column 3.
        std::vector<int> candidates;
        int selected = -1;
        const int line = LineColumn(m_arrColumns);
        for (size_t i = 0; i < m_arrColumns.size(); ++i) {
            if (m_arrColumns[i].m_nColumnType == Array)
                continue;
            // The position in the dialog's list is noted, not the column index. It stays -1 when
            // no line column has been chosen yet.
            if (static_cast<int>(i) == line)
                selected = static_cast<int>(candidates.size());
            candidates.push_back(static_cast<int>(i));
            names.append(m_arrColumns[i].m_strName);
        }
        CDlgImportAsciiThreeBatch_Channel dlg(names, selected, this);
        if (dlg.exec() == QDialog::Accepted) {
            const int chosen = dlg.Selected();
            // The check also covers a dialog accepted without a selection, if it reports that as a
            // negative row.
            if (chosen >= 0 && static_cast<size_t>(chosen) < candidates.size())
                SetBatchLineColumn(candidates[static_cast<size_t>(chosen)]);
        }
    }
}

bool CDlgImportAsciiThree::OnWizardFinish()
{
    // Nothing to write: the wizard simply closes.
    if (m_arrColumns.empty())
        return true;
    // Stores edits of the column on display, which no change of column has saved yet.
    SaveColumnParameters(m_current);
    return m_batch ? FinishBatch() : FinishSingle();
}

bool CDlgImportAsciiThree::FinishSingle()
{
    AsciiImportSource source;
    // The path has to be fetched before ConversionCancelled is asked, because a conversion can
    // take place while fetching it.
    source.path = Sheet().GetFilePath(0);
    // A conversion cancelled here keeps the wizard open, the database untouched.
    if (Sheet().ConversionCancelled())
        return false;
    source.dataStartRow = m_nDataStartRow;
    source.options = m_sepOptions;
    source.split.fixedWidth = m_nSplitByWidth != 0;
    source.split.widths = m_arrWidths;
    source.split.repeat = m_sepOptions.m_nRepeat;
    return ActOnOutcome(Sheet().WriteSingle(source, m_arrColumns, m_mode->currentIndex()));
}

// The result becomes that of OnWizardFinish: true closes the wizard, false keeps it open with the
// settings intact for another try.
bool CDlgImportAsciiThree::ActOnOutcome(const AsciiImportResult& r)
{
    switch (r.outcome) {
    case AsciiImportResult::Written:
        // Written, perhaps with files left out: say which, then close.
        if (!r.message.isEmpty())
            zr::ZrMessageBox::Show(r.message, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return true;
    case AsciiImportResult::StayOpen:
        if (!r.message.isEmpty())
            Tell(r.message, this);
        return false;
    case AsciiImportResult::Cancelled:
    case AsciiImportResult::Failed: {
        QString text = r.outcome == AsciiImportResult::Cancelled ? QStringLiteral("The import was cancelled.")
                                                                 : QStringLiteral("The import failed.");
        if (!r.message.isEmpty())
            text += u'\n' + r.message;
        // This sentence relies on the writer undoing its work before it reports Cancelled or
        // Failed.
        text += QStringLiteral("\nThe database was left as it was before the import.");
        zr::ZrMessageBox::Show(text, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    }
    // Reached only for an outcome the switch does not name; the wizard then stays open.
    return false;
}

// Applies one set of split settings and one column list to all files. The paths are collected in
// full before WriteBatch is called.
bool CDlgImportAsciiThree::FinishBatch()
{
    std::vector<BatchImportFile> files;
    const qsizetype count = Sheet().FileCount();
    files.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        files.push_back({Sheet().GetFilePath(i), Sheet().GetFileName(i)});
        // Checked after each file, so a cancelled conversion stops the loop at once and no further
        // files are fetched.
        if (Sheet().ConversionCancelled())
            return false;
    }
    BatchImportSettings settings;
    settings.dataStartRow = m_nDataStartRow;
    settings.options = m_sepOptions;
    settings.split.fixedWidth = m_nSplitByWidth != 0;
    settings.split.widths = m_arrWidths;
    settings.split.repeat = m_sepOptions.m_nRepeat;
    // These values are filled in for every naming mode; the mode passed to WriteBatch tells which
    // naming applies.
    BatchLineParams params;
    params.lineType = m_strLineType;
    params.startLine = m_nStartLine;
    params.increment = m_nLineIncrement;
    return ActOnOutcome(
        Sheet().WriteBatch(files, settings, m_arrColumns, LineNaming(), params, m_mode->currentIndex()));
}

// ---------------------------------------------------------------------------

CDlgImportAscii_SelNotMulti::CDlgImportAscii_SelNotMulti(const ColumnParamList& columns, QWidget* parent)
    : CZoralDialogEx(parent), m_columns(columns)
{
    setWindowTitle(tr("Column Type (Multi-Column)"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Data"), this), 0, 0);
    layout->addWidget(new QLabel(tr("No Import"), this), 0, 2);
    m_data = new QListWidget(this);
    m_noImport = new QListWidget(this);
    for (QListWidget* l : {m_data, m_noImport}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setMinimumSize(200, 240);
    }
    m_data->setToolTip(tr("Columns that are imported"));
    m_noImport->setToolTip(tr("Columns that are not imported"));
    layout->addWidget(m_data, 1, 0, 4, 1);
    layout->addWidget(m_noImport, 1, 2, 4, 1);
    const struct {
        const char* text;
        const char* tip;
        bool toNoImport;
        bool all;
    } moves[] = {{">", "Do not import the selected columns", true, false},
                 {">>", "Import none of the columns", true, true},
                 {"<", "Import the selected columns", false, false},
                 {"<<", "Import all of the columns", false, true}};
    int row = 1;
    for (const auto& m : moves) {
        auto* b = new QPushButton(QString::fromLatin1(m.text), this);
        b->setToolTip(tr(m.tip));
        // The flags are copied because the lambda runs long after the moves table has gone out of
        // scope.
        const bool toNoImport = m.toNoImport, all = m.all;
        connect(b, &QPushButton::clicked, this, [this, toNoImport, all] {
            toNoImport ? MoveToNoImport(all) : MoveToData(all);
        });
        layout->addWidget(b, row++, 1);
    }
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setToolTip(tr("Apply the choice to the columns"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setToolTip(tr("Close without changing the columns"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 5, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Columns of other types appear in neither list, so Result leaves them as they were. Each item
    // carries its column index, since its row no longer matches the column once items move.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnParam& c = m_columns[i];
        QListWidget* list = c.m_nColumnType == Data ? m_data : c.m_nColumnType == NotInput ? m_noImport : nullptr;
        if (!list)
            continue;
        auto* item = new QListWidgetItem(c.m_strName, list);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

namespace {

// takeItem hands the item over to the caller and addItem gives it to the other list, so the item
// and its stored column index survive the move. Moved items go to the end, so a list need not be
// in column order.
void MoveItems(QListWidget* from, QListWidget* to, bool all)
{
    // The index advances only past items that stay, because takeItem shifts the next one into the
    // same row. With A and B of A, B, C selected, both are taken at row 0, then C is passed.
    for (int i = 0; i < from->count();) {
        QListWidgetItem* item = from->item(i);
        if (all || item->isSelected()) {
            from->takeItem(i);
            item->setSelected(false);
            to->addItem(item);
        } else {
            ++i;
        }
    }
}

// Returns column indexes in the order shown, which may differ from the order of the columns.
std::vector<int> IndexesOf(const QListWidget* list)
{
    std::vector<int> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->data(Qt::UserRole).toInt());
    return out;
}

} // namespace

void CDlgImportAscii_SelNotMulti::MoveToNoImport(bool all)
{
    MoveItems(m_data, m_noImport, all);
}

void CDlgImportAscii_SelNotMulti::MoveToData(bool all)
{
    MoveItems(m_noImport, m_data, all);
}

std::vector<int> CDlgImportAscii_SelNotMulti::DataColumns() const
{
    return IndexesOf(m_data);
}

std::vector<int> CDlgImportAscii_SelNotMulti::NoImportColumns() const
{
    return IndexesOf(m_noImport);
}

// Starts from the full original list and changes only the types, so names, formats and other
// parameters survive a move in either direction. An item sits in just one of the two lists, so the
// order of the loops does not matter.
ColumnParamList CDlgImportAscii_SelNotMulti::Result() const
{
    ColumnParamList out = m_columns;
    for (int i : DataColumns())
        if (i >= 0 && static_cast<size_t>(i) < out.size())
            out[static_cast<size_t>(i)].m_nColumnType = Data;
    for (int i : NoImportColumns())
        if (i >= 0 && static_cast<size_t>(i) < out.size())
            out[static_cast<size_t>(i)].m_nColumnType = NotInput;
    return out;
}
