/*
 * Builds the first wizard page and carries its settings to the sheet. OnInitPage reads the first
 * file's rows once into two parallel lists, raw and trimmed, fills the fields from a guess and
 * shows the rows. Edits to the preview count redraw the table at once, while the other fields are
 * looked at only in OnWizardNext. That method checks them, turns the row numbers from counting
 * from 1 into counting from 0, stores them in the sheet and rebuilds the pages that follow.
 */
#include "import/wizard/CDlgImportAsciiOne.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "import/wizard/ZrImportPreviewModel.h"
#include "platform/ui/ZrUiSeams.h"

using namespace zr::importwiz;

CDlgImportAsciiOne::CDlgImportAsciiOne(CDlgImportAsciiSheet& sheet) : ZrImportPage(sheet)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* type = new QGroupBox(tr("File Type"), this);
    auto* typeLayout = new QVBoxLayout(type);
    m_separated = new QRadioButton(tr("Separator: data columns are separated by commas or spaces"), type);
    m_separated->setToolTip(tr("Columns are split at separator characters (page 2 chooses them)"));
    m_fixed = new QRadioButton(tr("Fixed width: data columns are separated by specified width"), type);
    m_fixed->setToolTip(tr("Columns have fixed widths in characters (page 2 places the split marks)"));
    typeLayout->addWidget(m_separated);
    typeLayout->addWidget(m_fixed);
    typeLayout->addStretch(1);
    top->addWidget(type, 1);

    auto* rows = new QGroupBox(tr("Rows"), this);
    auto* form = new QFormLayout(rows);
    // At most nine digits keeps each typed number at 999999999 or below, which fits an int, so the
    // later toInt calls cannot overflow. An empty field also passes the validator, so the handlers
    // must cope with it.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
    const auto makeEdit = [&](const QString& label, const QString& tip) {
        auto* e = new QLineEdit(rows);
        e->setValidator(digits);
        e->setToolTip(tip);
        e->setMinimumWidth(90);
        form->addRow(label, e);
        return e;
    };
    m_rowCount = makeEdit(tr("Number of Data Rows"), tr("Rows read for the preview (empty lines not counted)"));
    m_rowCount->setReadOnly(true);
    m_header = makeEdit(tr("Header Row Number"), tr("Row holding the column names; 0 when there is none"));
    m_unit = makeEdit(tr("Column Unit Row Number"), tr("Row holding the column units; empty when there is none"));
    m_dataStart = makeEdit(tr("Data Starting Row Number"), tr("First row of data"));
    m_preview = makeEdit(tr("Preview Number of Rows"), tr("Number of rows shown and examined by the next pages"));
    top->addWidget(rows, 1);
    layout->addLayout(top);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("File Name:"), this));
    m_fileName = new QLabel(this);
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_fileName, 1);
    layout->addLayout(fileRow);

    m_model = new ZrImportPreviewModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    layout->addWidget(m_view, 1);

    // editingFinished comes on Enter or loss of focus, not on setText, so the handler can write a
    // corrected number back without calling itself again.
    connect(m_preview, &QLineEdit::editingFinished, this, &CDlgImportAsciiOne::OnPreviewRowsEdited);
}

QString CDlgImportAsciiOne::HelpTopic() const
{
    return QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\ImportFolder\\ASCIIImportWizard1-3.htm");
}

void CDlgImportAsciiOne::OnInitPage()
{
    m_separated->setChecked(true);
    m_fixed->setChecked(false);
    m_fileName->setText(Sheet().GetFileName(0));
    // The rows are read once for the life of the page.
    if (m_read)
        return;
    // Set before the read, so a failed or cancelled read is not tried again when the page is
    // initialised another time.
    m_read = true;
    QString message;
    const QString path = Sheet().GetFilePath(0);
    if (Sheet().ConversionCancelled())
        return;  // the wizard closes: nothing to read, nothing to say
    const auto& reader = Sheet().PreviewReader();
    // A reader that fails may have filled part of the list. Clearing it keeps both row lists empty
    // together, and the user sees a box only if the reader gave a message.
    if (!reader || !reader(path, m_fixedRows, message)) {
        m_fixedRows.clear();
        if (!message.isEmpty())
            zr::ZrMessageBox::Show(message, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    m_rows.reserve(m_fixedRows.size());
    // Each raw row gives exactly one trimmed row, so an index means the same row in m_rows and
    // m_fixedRows.
    for (const QString& row : std::as_const(m_fixedRows))
        m_rows.append(row.trimmed());
    m_rowCount->setText(RowCountText(m_rows.size()));
    if (m_rows.isEmpty())
        return;
    const RowGuess g = GuessRows(m_rows);
    m_header->setText(QString::number(g.header));
    m_dataStart->setText(QString::number(g.dataStart));
    // The unit row is not guessed. It starts empty, which OnWizardNext stores as -1.
    m_unit->clear();
    m_preview->setText(QString::number(g.preview));
    // Remembers the text that OnPreviewRowsEdited puts back when the user leaves an unusable
    // number, so it must be set before the first edit.
    m_lastPreview = m_preview->text();
    ShowRows(g.preview);
}

void CDlgImportAsciiOne::OnSetActive()
{
    Sheet().SetWizardButtons(CDlgImportAsciiSheet::kNext);
}

void CDlgImportAsciiOne::ShowRows(int count)
{
    // The clamp lets callers pass a count that is negative or larger than the list without
    // indexing outside m_rows.
    count = std::clamp(count, 0, static_cast<int>(m_rows.size()));
    std::vector<QStringList> rows;
    std::vector<int> numbers;
    rows.reserve(static_cast<size_t>(count));
    numbers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back(QStringList{m_rows[i]});
        // Row numbers count from 1, as the header and data fields do: m_rows[0] is shown as row 1.
        numbers.push_back(i + 1);
    }
    m_model->SetContent({tr("Detail")}, std::move(rows), std::move(numbers), true);
    m_view->setColumnWidth(0, 90);
}

void CDlgImportAsciiOne::OnPreviewRowsEdited()
{
    bool ok = false;
    const long long n = m_preview->text().trimmed().toLongLong(&ok);
    // Empty text fails the conversion and 0 fails the range test; both bring back the last good
    // value and leave the table as it is.
    if (!ok || n <= 0) {
        m_preview->setText(m_lastPreview);
        return;
    }
    // With 120 rows held, typing 500 becomes 120, and the field is rewritten to show it. The
    // minimum is taken in long long, before narrowing to int.
    const int count = static_cast<int>(std::min<long long>(n, m_rows.size()));
    m_preview->setText(QString::number(count));
    m_lastPreview = m_preview->text();
    ShowRows(count);
}

// Nothing is written to the sheet until all checks have passed, so a refused Next leaves the
// shared settings as they were.
bool CDlgImportAsciiOne::OnWizardNext()
{
    const QString message = CheckRowSettings(m_header->text(), m_dataStart->text(), m_preview->text());
    if (!message.isEmpty()) {
        zr::ZrMessageBox::Show(message, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    const int h = m_header->text().trimmed().toInt();
    const int d = m_dataStart->text().trimmed().toInt();
    // A preview typed beyond the rows held (and not yet left) counts as all of them.
    const int p = std::min(m_preview->text().trimmed().toInt(), static_cast<int>(m_rows.size()));
    // At least one data row must lie inside the preview. With 20 preview rows a data start of 25
    // is refused, while a start of 20 passes and leaves one row.
    if (p < d) {
        zr::ZrMessageBox::Show(QStringLiteral("The starting row number exceeds the preview boundary!"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    bool unitOk = false;
    const int u = m_unit->text().trimmed().toInt(&unitOk);
    CDlgImportAsciiSheet& s = Sheet();
    // The sheet counts rows from 0, so header row 1 is stored as 0, and a header of 0 becomes -1,
    // meaning none. An empty unit field fails toInt and gives -1 as well.
    s.m_nHeaderRow = h - 1;
    s.m_nUnitRow = unitOk ? u - 1 : -1;
    s.m_nDataStartRow = d - 1;
    s.m_nPreviewRows = p;
    s.m_nFileType = m_separated->isChecked() ? 0 : 1;

    // Page 2 matches the file type; the last page follows it.
    const std::vector<ZrImportPage*> all = s.AllPages();
    // Only page 1 stays in the flow. The removed pages still exist in the sheet's list of all
    // pages, so they can be added again below, and being re-added makes them initialise from the
    // new settings.
    s.RemovePagesAfter(0);
    if (all.size() >= 4) {
        // The indexes rely on the order set by AddStandardPages: 1 is the separator page, 2 the
        // fixed-width page and 3 the last page. With fewer than four pages known, nothing is added
        // and Next finds no page to go to.
        s.AddPage(all[s.m_nFileType == 0 ? 1 : 2]);
        s.AddPage(all[3]);
    }
    return true;
}
