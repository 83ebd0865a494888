/*
 * Shows a finished report as a read-only table in a modal window and writes it to a CSV or text
 * file on request. The window holds the report by value and the table model points into that copy,
 * so cells are formatted when the view asks for them. Saving goes from the button through the file
 * picker to the writer, and a successful write sets the flag that the opening function turns into
 * its return value.
 */
#include "processing/dialogs/ProcessingReportViewer.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>
#include <variant>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace zr::proc {

namespace {

// The table over the report's cells, read when drawn.
class ReportViewerModel : public QAbstractTableModel {
public:
    // Borrows the report: it must outlive the model's use and stay unchanged while shown, since no
    // change signals are sent to the view.
    explicit ReportViewerModel(const QcReport* report, QObject* parent) : QAbstractTableModel(parent), m_report(report)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table has no child rows, hence 0 under a valid parent. Qt counts rows in int, so the
        // size is capped at the largest int before the cast.
        return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(m_report->rows.size(), 0x7fffffff));
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_report->columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const auto& row = m_report->rows[static_cast<std::size_t>(index.row())];
        const std::size_t c = static_cast<std::size_t>(index.column());
        // A row may be shorter than the column list; the cells it lacks show as blank.
        if (c >= row.size())
            return {};
        const QcCell& cell = row[c];
        // Null for a text cell, so the pointer doubles as the test between number and text for the
        // alignment and the display.
        const double* number = std::get_if<double>(&cell);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter));
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        if (!number)
            return std::get<QString>(cell);
        // The null marker is compared by value, as isfinite alone need not catch it; both cases
        // show as a star.
        if (*number == ZR_NULL_VALUE || !std::isfinite(*number))
            return QStringLiteral("*");
        // Eight significant digits: a noise of 1e-4 nT and a field of 5e4 nT
        // both read as what they are.
        return QString::number(*number, 'g', 8);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // value() gives a default value for a section outside the list, where the index operator
        // would not check.
        if (orientation == Qt::Horizontal)
            return m_report->columns.value(section);
        return section + 1;
    }

private:
    const QcReport* m_report;
};

QString ReportViewerCsvFilter() { return Lang("CSV (*.csv)", "CSV (*.csv)"); }
QString ReportViewerTextFilter() { return Lang("Text (*.txt)", "文本 (*.txt)"); }

} // namespace

CDlgProcessingReport::CDlgProcessingReport(QcReport report, QString suggestedName, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_suggested(std::move(suggestedName))
{
    setWindowTitle(m_report.title.isEmpty() ? Lang("Report", "报告") : m_report.title);
    auto* box = new QVBoxLayout(this);

    auto* title = new QLabel(m_report.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    // Hidden rather than left empty, so an untitled report leaves no gap above the notes.
    title->setVisible(!m_report.title.isEmpty());
    box->addWidget(title);
    m_notes = new QLabel(m_report.notes.join(QLatin1Char('\n')), this);
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notes->setVisible(!m_report.notes.isEmpty());
    box->addWidget(m_notes);

    m_table = new QTableView(this);
    // The model must point at the member, because the constructor's parameter has been moved from.
    // setModel takes no ownership, so the table is also made the model's parent.
    m_table->setModel(new ReportViewerModel(&m_report, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    // Rows of one height: the view never measures 10^5 rows to lay them out.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // Limits how many rows are examined for the column widths; it has to be set before
    // resizeColumnsToContents, which would otherwise use the default precision.
    m_table->horizontalHeader()->setResizeContentsPrecision(200);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(this);
    // The action role does not close the window, so the report can be saved more than once.
    QPushButton* save = buttons->addButton(Lang("Save", "保存"), QDialogButtonBox::ActionRole);
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    save->setToolTip(Lang("Save the report as a CSV or text file", "将报告保存为CSV或文本文件"));
    // The reject role ends the dialog as Rejected even after a save, so whether the report was
    // saved is read from Saved() and not from the dialog's result.
    QPushButton* close = buttons->addButton(Lang("Close", "关闭"), QDialogButtonBox::RejectRole);
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolTip(Lang("Close the report", "关闭报告"));
    close->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    resize(720, 460);
}

bool CDlgProcessingReport::OnSave()
{
    const QString filters = ReportViewerCsvFilter() + QStringLiteral(";;") + ReportViewerTextFilter();
    QString path = ZrFilePicker::GetSaveFileName(Lang("Save Report", "保存报告"), m_suggested, filters, this);
    if (path.isEmpty())
        return false;
    // SaveTo chooses the format by suffix alone: "survey" becomes "survey.csv", while a name with
    // another suffix is kept as typed and written as CSV unless that suffix is txt.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return SaveTo(path);
}

bool CDlgProcessingReport::SaveTo(const QString& path)
{
    // suffix() is the part after the last dot, so "line.10.TXT" is written as text.
    const bool text = QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
    QString error;
    if (!SaveReport(path, m_report, text ? QcReportFormat::Text : QcReportFormat::Csv, &error)) {
        ZrMessageBox::Show(error.isEmpty() ? Lang("The file could not be written:\n%1", "无法写入文件：\n%1").arg(path)
                                           : error,
                           Lang("Save Report", "保存报告"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // Never cleared again: a later save that fails does not undo the fact that the report was
    // written once. The path becomes the suggestion for the next Save.
    m_saved = true;
    m_suggested = path;
    return true;
}

int ShowProcessingReport(const QcReport& report, const QString& suggestedName, QWidget* parent)
{
    CDlgProcessingReport dialog(report, suggestedName, parent);
    ZrModalDialog::Run(dialog);
    return dialog.Saved() ? 1 : 0;
}

} // namespace zr::proc
