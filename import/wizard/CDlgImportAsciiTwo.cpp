/*
 * Shows how the chosen separators split the text rows, and produces the column list for the next
 * page. The page works on its own copy of the sheet's options: OnInitPage copies them, has the
 * separators guessed and fills the controls. After that, an edit to a control makes
 * OnControlChanged reread all of them and split the preview rows again. The sheet gets the options
 * back when the user leaves by Next or Back, and Next also rebuilds the column list if it no
 * longer fits the split. m_updating stays set while code, not the user, changes the controls.
 */
#include "import/wizard/CDlgImportAsciiTwo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "import/wizard/ZrImportPreviewModel.h"

using namespace zr::importwiz;

CDlgImportAsciiTwo::CDlgImportAsciiTwo(CDlgImportAsciiSheet& sheet) : ZrImportPage(sheet)
{
    auto* layout = new QVBoxLayout(this);
    // Created without a parent on purpose: addLayout below hands it to the page's layout, which
    // then owns it.
    auto* top = new QHBoxLayout;
    auto* seps = new QGroupBox(tr("Data Column Separation"), this);
    auto* grid = new QGridLayout(seps);
    m_comma = new QCheckBox(tr("Separated by Comma"), seps);
    m_space = new QCheckBox(tr("Separated by Spaces"), seps);
    m_semicolon = new QCheckBox(tr("Separated by Semicolon"), seps);
    m_tab = new QCheckBox(tr("Tab Separator"), seps);
    m_other = new QCheckBox(tr("Other"), seps);
    m_otherEdit = new QLineEdit(seps);
    m_comma->setToolTip(tr("A comma ends a field"));
    m_space->setToolTip(tr("A blank ends a field"));
    m_semicolon->setToolTip(tr("A semicolon ends a field"));
    m_tab->setToolTip(tr("A tab ends a field"));
    m_other->setToolTip(tr("Other separators, typed in the box beside"));
    m_otherEdit->setToolTip(tr("Please use ',' or 'space' to distinguish between different separators"));
    grid->addWidget(m_comma, 0, 0);
    grid->addWidget(m_space, 0, 1);
    grid->addWidget(m_semicolon, 1, 0);
    grid->addWidget(m_tab, 1, 1);
    grid->addWidget(m_other, 2, 0);
    grid->addWidget(m_otherEdit, 2, 1);
    top->addWidget(seps, 1);

    auto* chars = new QGroupBox(tr("Character Processing"), this);
    auto* form = new QFormLayout(chars);
    m_clear = new QLineEdit(chars);
    m_clear->setToolTip(tr("Please use ',' or 'space' to distinguish between different separators"));
    form->addRow(tr("Clear Character"), m_clear);
    m_retain = new QCheckBox(tr("Retain Separator Bit"), chars);
    m_retain->setToolTip(tr("Cleared characters become blanks instead of being removed"));
    m_repeat = new QCheckBox(tr("Separator Repeat Processing"), chars);
    m_repeat->setToolTip(tr("Multiple consecutive identical separators, treated as a single separator"));
    form->addRow(m_retain);
    form->addRow(m_repeat);
    top->addWidget(chars, 1);
    layout->addLayout(top);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("File Name:"), this));
    m_fileName = new QLabel(this);
    fileRow->addWidget(m_fileName, 1);
    layout->addLayout(fileRow);

    m_model = new ZrImportPreviewModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);
    // Rows are sized from the view's font plus 6 pixels, so a font 14 pixels high gives rows of
    // 20.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    layout->addWidget(m_view, 1);

    // Every control shares one slot that rereads them all, so the slot never needs to know the
    // sender. A new option control has to be connected here, and also handled in both ShowOptions
    // and OnControlChanged.
    for (QCheckBox* box : {m_comma, m_space, m_semicolon, m_tab, m_other, m_retain, m_repeat})
        connect(box, &QCheckBox::toggled, this, &CDlgImportAsciiTwo::OnControlChanged);
    connect(m_otherEdit, &QLineEdit::textChanged, this, &CDlgImportAsciiTwo::OnControlChanged);
    connect(m_clear, &QLineEdit::textChanged, this, &CDlgImportAsciiTwo::OnControlChanged);
}

QString CDlgImportAsciiTwo::HelpTopic() const
{
    return QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\ASCIIImportWizard2-3.htm");
}

void CDlgImportAsciiTwo::OnInitPage()
{
    const CDlgImportAsciiSheet& s = Sheet();
    m_nHeaderRow = s.m_nHeaderRow;
    m_nUnitRow = s.m_nUnitRow;
    m_nDataStartRow = s.m_nDataStartRow;
    m_nPreviewRows = s.m_nPreviewRows;
    m_sepOptions = s.m_sepOptions;
    m_fileName->setText(s.GetFileName(0));
    // Must run before ShowOptions, so that the controls show the options as they stand after the
    // guess.
    GuessSeparators(s.PreviewRows(), m_nDataStartRow, m_nPreviewRows, m_sepOptions);
    ShowOptions();
    FillPreview();
}

void CDlgImportAsciiTwo::ShowOptions()
{
    // setChecked and setText emit the same signals as a user's edit. Without the flag, checking
    // the comma box would run OnControlChanged while the space box still had its old state, and
    // that state would overwrite m_sepOptions.m_nSpace before it was ever shown.
    m_updating = true;
    m_comma->setChecked(m_sepOptions.m_nComma);
    m_space->setChecked(m_sepOptions.m_nSpace);
    m_semicolon->setChecked(m_sepOptions.m_nSemicolon);
    m_tab->setChecked(m_sepOptions.m_nTab);
    m_other->setChecked(m_sepOptions.m_nOther);
    m_otherEdit->setText(m_sepOptions.m_strOther);
    m_otherEdit->setEnabled(m_sepOptions.m_nOther);
    m_clear->setText(m_sepOptions.m_strClearChars);
    m_retain->setChecked(m_sepOptions.m_nRetain);
    m_repeat->setChecked(m_sepOptions.m_nRepeat);
    m_updating = false;
}

void CDlgImportAsciiTwo::OnSetActive()
{
    Sheet().SetWizardButtons(CDlgImportAsciiSheet::kBack | CDlgImportAsciiSheet::kNext);
}

void CDlgImportAsciiTwo::OnControlChanged()
{
    if (m_updating)
        return;
    // The options still hold the state before this edit. The test below depends on that: it is
    // true just when the space box goes from off to on, so a user who then unchecks repeats keeps
    // them off.
    SeparatorOptions& o = m_sepOptions;
    // Blanks rarely come one at a time: checking them turns repeats on too.
    if (!o.m_nSpace && m_space->isChecked()) {
        // Checking the repeat box emits toggled and would enter this slot again, building the
        // preview twice for one click.
        m_updating = true;
        m_repeat->setChecked(true);
        m_updating = false;
    }
    o.m_nComma = m_comma->isChecked();
    o.m_nSpace = m_space->isChecked();
    o.m_nSemicolon = m_semicolon->isChecked();
    o.m_nTab = m_tab->isChecked();
    o.m_nOther = m_other->isChecked();
    m_otherEdit->setEnabled(o.m_nOther);
    o.m_strOther = m_otherEdit->text();
    o.m_strClearChars = m_clear->text();
    o.m_nRetain = m_retain->isChecked();
    o.m_nRepeat = m_repeat->isChecked();
    FillPreview();
}

void CDlgImportAsciiTwo::FillPreview()
{
    SeparatorPreview p =
        BuildSeparatorPreview(Sheet().PreviewRows(), m_nHeaderRow, m_nDataStartRow, m_nPreviewRows, m_sepOptions);
    // The full list is kept, not just the names shown, because OnWizardNext compares its size with
    // the column list and builds the columns from it.
    m_names = p.names;
    // A column for every field position a row reaches; header names beyond
    // the data's fields wait for the column list.
    qsizetype columns = 0;
    // Measured before the rows are moved into the model below. With five header names and rows of
    // at most three fields, the view gets three columns while m_names keeps all five.
    for (const QStringList& r : p.rows)
        columns = std::max(columns, r.size());
    m_model->SetContent(m_names.mid(0, columns), std::move(p.rows), std::move(p.rowNumbers), true);
    m_view->resizeColumnsToContents();
}

bool CDlgImportAsciiTwo::OnWizardNext()
{
    CDlgImportAsciiSheet& s = Sheet();
    // Has to be compared before the sheet's options are overwritten below, or no change would ever
    // be seen.
    bool changed = SeparatorSplitChanged(s.m_sepOptions, m_sepOptions);
    // A list the fixed-width page built has nothing to do with separators.
    if (s.m_nSplitByWidth != 0)
        changed = true;
    // m_lastBuiltHeader starts at -2, which differs even from the -1 a page without a header row
    // starts with, so the first Next counts as a change.
    if (!changed && s.m_nHeaderRow != m_lastBuiltHeader)
        changed = true;
    m_lastBuiltHeader = s.m_nHeaderRow;
    s.m_sepOptions = m_sepOptions;
    // Marks the column list as built from separators. The fixed-width page sets 1 here, and each
    // page discards a list that the other one built.
    s.m_nSplitByWidth = 0;
    // The size test also catches an unchanged split whose list does not fit, such as an empty list
    // or four columns for five names. Otherwise the existing list stays untouched.
    if (changed || s.m_arrColumns.size() != static_cast<size_t>(m_names.size()))
        s.m_arrColumns = BuildSeparatorColumns(s.PreviewRows(), m_names, m_nUnitRow, m_nDataStartRow, m_sepOptions);
    // The last page starts again from the sheet.
    if (s.PageCount() >= 3) {
        // Pages count from 0, so this is the third one. The same object is taken out and put back.
        ZrImportPage* last = s.GetPage(2);
        s.RemovePage(last);
        s.AddPage(last);
    }
    return true;
}

bool CDlgImportAsciiTwo::OnWizardBack()
{
    Sheet().m_sepOptions = m_sepOptions;
    return true;
}
