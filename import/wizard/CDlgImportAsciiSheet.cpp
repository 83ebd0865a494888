/*
 * Runs the wizard's flow and owns what the pages share. Pages live in three lists: all ever added,
 * those now in the flow, and those still to be initialised when next shown. Next, Back and Finish
 * first check the enabled buttons and the busy flag, then ask the active page, and move only if it
 * agrees. Activate does the actual switch. Source files that need conversion become text in a
 * temporary folder, and the write methods pass the result to a replaceable writer or to the
 * default one on the target database.
 */
#include "import/wizard/CDlgImportAsciiSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "database/CDlgGridView.h"
#include "import/wizard/CDlgImportAsciiOne.h"
#include "import/wizard/CDlgImportAsciiThree.h"
#include "import/wizard/CDlgImportAsciiTwo.h"
#include "import/wizard/CDlgImportAsciiTwoWidth.h"
#include "platform/ui/ZrUiSeams.h"

ZrImportPage::ZrImportPage(CDlgImportAsciiSheet& sheet) : QWidget(nullptr), m_sheet(sheet) {}

CDlgImportAsciiSheet::CDlgImportAsciiSheet(const QString& caption, QWidget* parent, CDlgGridView* view,
                                           const QStringList& files)
    : CZoralDialogEx(parent), m_arrFiles(files), m_pGridView(view)
{
    setWindowTitle(caption);
    if (view)
        m_pDataBase = view->GetDataBase();
    // Set before any page exists, so page 1 has a reader unless SetPreviewReader replaces it
    // before Start.
    m_previewReader = &zr::importwiz::ReadPreviewRows;

    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    QFont f = m_heading->font();
    f.setBold(true);
    m_heading->setFont(f);
    layout->addWidget(m_heading);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    auto* buttons = new QHBoxLayout;
    m_help = new QPushButton(tr("Help"), this);
    m_help->setToolTip(tr("Open the help topic of this step"));
    m_back = new QPushButton(tr("< Back"), this);
    m_back->setToolTip(tr("Go back to the previous step; what this step set is kept"));
    m_next = new QPushButton(tr("Next >"), this);
    m_next->setToolTip(tr("Check this step's settings and go on to the next step"));
    m_finish = new QPushButton(tr("Finish"), this);
    m_finish->setToolTip(tr("Import the data into the database"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setToolTip(tr("Close the wizard without importing"));
    buttons->addWidget(m_help);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_finish);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_help, &QPushButton::clicked, this, &CZoralDialogEx::ShowHelp);
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(m_cancel, &QPushButton::clicked, this, &CDlgImportAsciiSheet::reject);
    m_next->setDefault(true);
    resize(920, 640);
}

CDlgImportAsciiSheet::~CDlgImportAsciiSheet()
{
    // The destructor body runs before m_tempDir is destroyed, so the converted files go first and
    // the folder after them.
    for (const QString& path : std::as_const(m_arrTempFiles))
        QFile::remove(path);
    // Pages out of the flow are not children of the stack any more.
    for (ZrImportPage* page : m_allPages) {
        // Pages still in the flow are children of the stack and die with it. Deleting them here as
        // well is not needed; RemovePage has cut the others loose, so they would leak.
        if (std::find(m_sequence.begin(), m_sequence.end(), page) == m_sequence.end())
            delete page;
    }
}

unsigned& CDlgImportAsciiSheet::DefinedCounter()
{
    // Gives a reference, not a copy: a change made through it stays in the view, or in the sheet's
    // own counter when there is no view.
    return m_pGridView ? m_pGridView->GeneratedLineCounter() : m_ownCounter;
}

void CDlgImportAsciiSheet::AddStandardPages()
{
    // This order is a contract. FirstPage takes the first page added, and page 1 picks its
    // successors by their index in AllPages.
    AddPage(new CDlgImportAsciiOne(*this));
    AddPage(new CDlgImportAsciiTwo(*this));
    AddPage(new CDlgImportAsciiTwoWidth(*this));
    AddPage(new CDlgImportAsciiThree(*this, m_arrFiles.size() > 1));
}

QString CDlgImportAsciiSheet::GetFileName(int index) const
{
    return index >= 0 && index < m_arrFiles.size() ? m_arrFiles[index] : QString();
}

QString CDlgImportAsciiSheet::GetFilePath(int index)
{
    // Cleared on each call, so the flag speaks only of the latest conversion.
    m_conversionCancelled = false;
    const QString path = GetFileName(index);
    const QString ext = QFileInfo(path).suffix().toLower();
    Converter* convert = nullptr;
    if (ext == u"xls" || ext == u"xlsx" || ext == u"xlsb" || ext == u"xlsm" || ext == u"ods")
        convert = &m_spreadsheet;
    else if (ext == u"mdb" || ext == u"accdb")
        // An .accdb file is as binary as an .mdb: read as text it would only
        // be refused.
        convert = &m_access;
    // Null means the extension needs no conversion; an empty function means no converter was set.
    // Calling an empty std::function would throw, so both cases fall back to the chosen path.
    if (!convert || !*convert)
        return path;
    if (!m_tempDir) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDir->isValid())
            return path;
    }
    // A folder per conversion: same-named sources of different folders never
    // overwrite each other's text.
    const QString folder = m_tempDir->filePath(QString::number(++m_tempSerial));
    if (!QDir().mkpath(folder))
        return path;
    // The full source name is kept in front of the new ending: data.xlsx becomes data.xlsx.csv.
    const QString target = QDir(folder).filePath(QFileInfo(path).fileName() + QStringLiteral(".csv"));
    if (!(*convert)(path, target)) {
        // Whatever the converter left goes with its folder.
        QDir(folder).removeRecursively();
        // A converter reports a cancel through NoteConversionCancelled while it runs. The flag
        // then separates a cancel, which gives an empty path, from a plain failure, which gives
        // the original file.
        return m_conversionCancelled ? QString() : path;
    }
    m_arrTempFiles.append(target);
    return target;
}

AsciiImportResult CDlgImportAsciiSheet::WriteSingle(const AsciiImportSource& source, const ColumnParamList& columns,
                                                    int mode)
{
    // A writer that was set replaces the whole step, including the database check, so it works
    // with no database.
    if (m_singleWriter)
        return m_singleWriter(source, columns, mode);
    AsciiImportResult r;
    if (!m_pDataBase) {
        // Without a target the result asks for the wizard to stay open and carries a message for
        // the page to show.
        r.outcome = AsciiImportResult::StayOpen;
        r.message = QStringLiteral("There is no database to import into.");
        return r;
    }
    ZrAsciiImportWriter writer(*m_pDataBase, DefinedCounter());
    writer.SetProgress(m_progress);
    return writer.Write(source, columns, mode);
}

BatchImportResult CDlgImportAsciiSheet::WriteBatch(const std::vector<BatchImportFile>& files,
                                                  const BatchImportSettings& settings, const ColumnParamList& columns,
                                                  int lineNaming, const BatchLineParams& params, int mode)
{
    // Follows the same order as WriteSingle: the replacement writer, then the database check, then
    // the default writer with the shared counter and progress.
    if (m_batchWriter)
        return m_batchWriter(files, settings, columns, lineNaming, params, mode);
    BatchImportResult r;
    if (!m_pDataBase) {
        r.outcome = AsciiImportResult::StayOpen;
        r.message = QStringLiteral("There is no database to import into.");
        return r;
    }
    ZrBatchImportWriter writer(*m_pDataBase, DefinedCounter());
    writer.SetProgress(m_progress);
    return writer.Write(files, settings, columns, lineNaming, params, mode);
}

// Ignores null and a page already in the flow. A page that was removed earlier keeps its old place
// in m_allPages, goes to the end of the flow and is marked for initialising again.
void CDlgImportAsciiSheet::AddPage(ZrImportPage* page)
{
    if (!page || std::find(m_sequence.begin(), m_sequence.end(), page) != m_sequence.end())
        return;
    if (std::find(m_allPages.begin(), m_allPages.end(), page) == m_allPages.end())
        m_allPages.push_back(page);
    m_sequence.push_back(page);
    // The stack becomes the page's parent here and so owns it while it is in the flow.
    m_stack->addWidget(page);
    if (std::find(m_fresh.begin(), m_fresh.end(), page) == m_fresh.end())
        m_fresh.push_back(page);
}

void CDlgImportAsciiSheet::RemovePage(ZrImportPage* page)
{
    const auto it = std::find(m_sequence.begin(), m_sequence.end(), page);
    if (it == m_sequence.end())
        return;
    const int index = static_cast<int>(it - m_sequence.begin());
    m_sequence.erase(it);
    m_stack->removeWidget(page);
    // removeWidget neither deletes the page nor changes its parent. Without this the stack would
    // still own a page that the destructor also counts as loose.
    page->setParent(nullptr);
    page->hide();
    // Keeps m_active on the same page: with page 2 active, removing page 1 makes it 1. Removing
    // the active page itself leaves -1, so ActivePage gives null.
    if (m_active > index)
        --m_active;
    else if (m_active == index)
        m_active = -1;
}

void CDlgImportAsciiSheet::RemovePagesAfter(int index)
{
    // Takes pages from the end, so the ones that stay keep their index. An index of 0 leaves just
    // the first page.
    while (PageCount() > index + 1)
        RemovePage(m_sequence.back());
}

ZrImportPage* CDlgImportAsciiSheet::GetPage(int index) const
{
    return index >= 0 && index < PageCount() ? m_sequence[static_cast<size_t>(index)] : nullptr;
}

CDlgImportAsciiOne* CDlgImportAsciiSheet::FirstPage() const
{
    return m_allPages.empty() ? nullptr : dynamic_cast<CDlgImportAsciiOne*>(m_allPages.front());
}

const QStringList& CDlgImportAsciiSheet::PreviewRows() const
{
    // The result is a reference, so the empty case needs a list that outlives the call.
    static const QStringList none;
    const CDlgImportAsciiOne* one = FirstPage();
    return one ? one->PreviewRows() : none;
}

const QStringList& CDlgImportAsciiSheet::FixedWidthRows() const
{
    static const QStringList none;
    const CDlgImportAsciiOne* one = FirstPage();
    return one ? one->FixedWidthRows() : none;
}

void CDlgImportAsciiSheet::Activate(int index)
{
    ZrImportPage* page = GetPage(index);
    if (!page)
        return;
    // Set before the page's hooks run, so a hook that asks for the active page already gets this
    // one.
    m_active = index;
    const auto fresh = std::find(m_fresh.begin(), m_fresh.end(), page);
    if (fresh != m_fresh.end()) {
        // Erased before OnInitPage, because that call may add pages and so change m_fresh, which
        // would make the iterator invalid.
        m_fresh.erase(fresh);
        page->OnInitPage();
    }
    m_stack->setCurrentWidget(page);
    m_heading->setText(page->Caption());
    SetHelpPath(page->HelpTopic());
    // Comes last, when the page is initialised and current. This is where a page can set the
    // buttons for its step.
    page->OnSetActive();
}

void CDlgImportAsciiSheet::Start()
{
    // Does nothing once a page is active, so calling Start and then exec does not initialise page
    // 1 twice.
    if (m_active < 0 && PageCount() > 0)
        Activate(0);
}

namespace {

// Marks the sheet busy for one step: a progress window lets events through
// while data are written, and a second click must not start another step.
class BusyStep {
public:
    // Reads the flag before setting it. Only the outermost step counts as entered and clears the
    // flag at the end; a nested one leaves it set for the step still running.
    explicit BusyStep(bool& busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
    ~BusyStep()
    {
        if (m_entered)
            m_busy = false;
    }
    bool Entered() const { return m_entered; }

private:
    bool& m_busy;
    bool m_entered;
};

} // namespace

bool CDlgImportAsciiSheet::Next()
{
    ZrImportPage* page = ActivePage();
    if (!page || !(m_buttons & kNext))
        return false;
    BusyStep step(m_busy);
    // The step lasts until Next returns, so the sheet is also busy while the following page
    // initialises, and Cancel is refused during that time.
    if (!step.Entered() || !page->OnWizardNext())
        return false;
    // The page may have rebuilt the pages after it; its own place stays.
    const auto it = std::find(m_sequence.begin(), m_sequence.end(), page);
    // The position is looked up only after OnWizardNext, since rebuilding the flow would make an
    // earlier iterator invalid. A page that is last or no longer in the flow has no successor.
    if (it == m_sequence.end() || it + 1 == m_sequence.end())
        return false;
    Activate(static_cast<int>(it - m_sequence.begin()) + 1);
    return true;
}

bool CDlgImportAsciiSheet::Back()
{
    ZrImportPage* page = ActivePage();
    if (!page || !(m_buttons & kBack) || m_active == 0)
        return false;
    BusyStep step(m_busy);
    if (!step.Entered() || !page->OnWizardBack())
        return false;
    // The page being left stays in the flow and is not marked fresh, so coming forward again skips
    // OnInitPage unless it was re-added in between.
    Activate(m_active - 1);
    return true;
}

bool CDlgImportAsciiSheet::Finish()
{
    ZrImportPage* page = ActivePage();
    if (!page || !(m_buttons & kFinish))
        return false;
    BusyStep step(m_busy);
    if (!step.Entered() || !page->OnWizardFinish())
        return false;
    // Reached only when the page agreed to finish, so IsFinished stays false after a refused
    // Finish or a Cancel.
    m_finished = true;
    accept();
    return true;
}

void CDlgImportAsciiSheet::SetWizardButtons(int buttons)
{
    // Next, Back and Finish test this same mask, so direct calls obey it just as clicks do.
    m_buttons = buttons;
    UpdateButtons();
}

void CDlgImportAsciiSheet::UpdateButtons()
{
    m_back->setEnabled(m_buttons & kBack);
    // Next and Finish replace each other. With kBack and kFinish, a mask of 5, Back is enabled,
    // Next is hidden and Finish is shown and becomes the default button.
    m_next->setVisible(!(m_buttons & kFinish));
    m_next->setEnabled(m_buttons & kNext);
    m_finish->setVisible(m_buttons & kFinish);
    (m_buttons & kFinish ? m_finish : m_next)->setDefault(true);
}

void CDlgImportAsciiSheet::reject()
{
    // While a step runs, the page's code is still on the call stack and may be writing, so closing
    // has to wait.
    if (m_busy)
        return;
    CZoralDialogEx::reject();
}

int CDlgImportAsciiSheet::exec()
{
    // Page 1 is initialised here, before the modal loop, and may convert the file. A cancel is
    // therefore known before the dialog is shown.
    Start();
    // Cancelling the conversion of the chosen file cancels the import.
    if (m_conversionCancelled) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // Unattended runs must not wait in a modal loop. Page 1 is already active, so the caller can
    // go on with Next and Finish.
    if (zr::ZrUiScript::IsUnattended())
        return result();
    return CZoralDialogEx::exec();
}
