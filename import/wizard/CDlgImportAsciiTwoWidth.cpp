/*
 * Lets the user cut fixed-width rows into columns by placing marks, and turns those marks into
 * field widths and a column list. Rows come from the sheet, pass through PrepareFixedRow with the
 * current clear characters, and go to the split list, which holds the marks. The sheet's
 * m_bWidthColumnsBuilt says whether the column list still matches them: a click on the marks or a
 * change of clear characters resets it, and Next rebuilds the list only when it is 0.
 */
#include "import/wizard/CDlgImportAsciiTwoWidth.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "import/wizard/CSplitList.h"

using namespace zr::importwiz;

CDlgImportAsciiTwoWidth::CDlgImportAsciiTwoWidth(CDlgImportAsciiSheet& sheet) : ZrImportPage(sheet)
{
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("File Name:"), this));
    m_fileName = new QLabel(this);
    fileRow->addWidget(m_fileName, 1);
    layout->addLayout(fileRow);

    auto* chars = new QHBoxLayout;
    chars->addWidget(new QLabel(tr("Clear Character"), this));
    m_clear = new QLineEdit(this);
    m_clear->setToolTip(tr("Characters removed from every row before it is cut; "
                           "use ',' or 'space' between several"));
    chars->addWidget(m_clear, 1);
    m_retain = new QCheckBox(tr("Retain Separator Position"), this);
    m_retain->setToolTip(tr("Cleared characters become blanks, so the columns keep their positions"));
    chars->addWidget(m_retain);
    layout->addLayout(chars);

    layout->addWidget(new QLabel(tr("Clicking on the data in the list, you can separate the data"), this));
    m_list = new CSplitList(this);
    layout->addWidget(m_list, 1);

    // The flag is tested in these handlers and not in OnClearCharsChanged, so a direct call to
    // that public method always takes effect.
    connect(m_clear, &QLineEdit::textChanged, this, [this] {
        if (!m_updating)
            OnClearCharsChanged();
    });
    connect(m_retain, &QCheckBox::toggled, this, [this] {
        if (!m_updating)
            OnClearCharsChanged();
    });
    m_list->SetMarksChanged([this] { MarksChanged(); });
}

QString CDlgImportAsciiTwoWidth::HelpTopic() const
{
    return QStringLiteral(
        "help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\ASCIIImportWizard2-3(FixedWidthSeparation).htm");
}

void CDlgImportAsciiTwoWidth::OnInitPage()
{
    const CDlgImportAsciiSheet& s = Sheet();
    m_nHeaderRow = s.m_nHeaderRow;
    m_nUnitRow = s.m_nUnitRow;
    m_nDataStartRow = s.m_nDataStartRow;
    m_nPreviewRows = s.m_nPreviewRows;
    m_sepOptions = s.m_sepOptions;
    m_fileName->setText(s.GetFileName(0));
    // Without the flag, setText would run OnClearCharsChanged at once. That would read the retain
    // box before it is set, overwrite m_nRetain with its old state and reset m_bWidthColumnsBuilt.
    m_updating = true;
    m_clear->setText(m_sepOptions.m_strClearChars);
    m_retain->setChecked(m_sepOptions.m_nRetain);
    m_updating = false;

    const QStringList& rows = s.FixedWidthRows();
    // The header is prepared in the same way as the data, so that its characters stay above the
    // same columns. A header row outside the file shows as an empty line.
    m_list->SetHeader(m_nHeaderRow >= 0 && m_nHeaderRow < rows.size() ? PrepareFixedRow(rows[m_nHeaderRow], m_sepOptions)
                                                                      : QString());
    QStringList lines;
    // m_nPreviewRows is an end position in the file, not a number of data lines: with data
    // starting at row 2 and a value of 10, rows 2 to 9 are shown, eight lines. Negative values
    // count as 0.
    const qsizetype end = std::min<qsizetype>(rows.size(), std::max(m_nPreviewRows, 0));
    for (qsizetype i = std::max(m_nDataStartRow, 0); i < end; ++i)
        lines.append(PrepareFixedRow(rows[i], m_sepOptions));
    m_list->SetLines(std::move(lines));
    m_list->UpdateLayout();
    // Brings back the marks from the stored widths. This does not call MarksChanged, so a column
    // list already built stays valid.
    m_list->SetFieldWidths(s.m_arrWidths);
}

void CDlgImportAsciiTwoWidth::OnSetActive()
{
    Sheet().SetWizardButtons(CDlgImportAsciiSheet::kBack | CDlgImportAsciiSheet::kNext);
}

void CDlgImportAsciiTwoWidth::MarksChanged()
{
    Sheet().m_bWidthColumnsBuilt = 0;
}

void CDlgImportAsciiTwoWidth::OnClearCharsChanged()
{
    m_sepOptions.m_strClearChars = m_clear->text();
    m_sepOptions.m_nRetain = m_retain->isChecked();
    const QStringList& rows = Sheet().FixedWidthRows();
    if (m_nHeaderRow >= 0 && m_nHeaderRow < rows.size())
        m_list->SetHeader(PrepareFixedRow(rows[m_nHeaderRow], m_sepOptions));
    QStringList lines;
    const qsizetype end = std::min<qsizetype>(rows.size(), std::max(m_nPreviewRows, 0));
    for (qsizetype i = std::max(m_nDataStartRow, 0); i < end; ++i)
        lines.append(PrepareFixedRow(rows[i], m_sepOptions));
    m_list->SetLines(std::move(lines));
    // The characters moved: marks placed before no longer sit where they were put.
    m_list->ClearMarks();
    // ClearMarks does not call the callback set in the constructor, which runs for clicks only, so
    // the column list has to be invalidated here.
    MarksChanged();
    m_list->UpdateLayout();
}

bool CDlgImportAsciiTwoWidth::OnWizardBack()
{
    CDlgImportAsciiSheet& s = Sheet();
    // After Back the list is rebuilt on the next Next even if the marks are the same. The widths
    // are stored so that OnInitPage can restore the marks.
    s.m_bWidthColumnsBuilt = 0;
    s.m_sepOptions = m_sepOptions;
    s.m_arrWidths = m_list->GetFieldWidths();
    return true;
}

bool CDlgImportAsciiTwoWidth::OnWizardNext()
{
    CDlgImportAsciiSheet& s = Sheet();
    s.m_sepOptions = m_sepOptions;
    // A list the separator page built has nothing to do with these marks.
    if (s.m_nSplitByWidth != 1)
        s.m_bWidthColumnsBuilt = 0;
    s.m_nSplitByWidth = 1;
    if (!s.m_bWidthColumnsBuilt) {
        s.m_bWidthColumnsBuilt = 1;
        // The widths go into the sheet first because BuildWidthColumns reads them from there.
        s.m_arrWidths = m_list->GetFieldWidths();
        s.m_arrColumns = BuildWidthColumns(s.FixedWidthRows(), m_nHeaderRow, m_nUnitRow, m_nDataStartRow, s.m_arrWidths,
                                           m_sepOptions);
    }
    // Taking the third page out and adding it back makes it start again from the sheet, as on the
    // separator page.
    if (s.PageCount() >= 3) {
        ZrImportPage* last = s.GetPage(2);
        s.RemovePage(last);
        s.AddPage(last);
    }
    return true;
}
