#pragma once
// The text import wizard: a three-step sheet (file and rows; separators or
// fixed widths; column types and writing) over the line database of one
// database window. The sheet holds what the pages share; each page keeps its
// own copy of what it edits and hands it back on Back and Next.
//
// Pages are added and removed as the flow needs: page 1's Next keeps page 1,
// then adds the separator page or the fixed-width page and the last page;
// page 2's Next removes the last page and adds it again. A page that has
// been (re)added starts from OnInitPage with the sheet's current state the
// next time it is shown.
//
// Everything works without exec(): Start(), Next(), Back() and Finish() are
// what the buttons call, so tests drive the flow headless.
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "import/ZrAsciiImportWriter.h"
#include "import/ZrImportRecords.h"
#include "import/batch/ZrBatchImportWriter.h"
#include "import/wizard/ZrImportWizardLogic.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CDlgImportAsciiSheet;
class QLabel;
class QPushButton;
class QStackedWidget;
class ZrDataBase;

// One page of the sheet.
class ZrImportPage : public QWidget {
    Q_OBJECT
public:
    explicit ZrImportPage(CDlgImportAsciiSheet& sheet);

    // Runs when the page is shown for the first time after being added.
    virtual void OnInitPage() {}
    // Runs each time the page becomes the current one.
    virtual void OnSetActive() {}
    // False keeps the wizard on this page.
    virtual bool OnWizardNext() { return true; }
    virtual bool OnWizardBack() { return true; }
    // True closes the wizard as finished.
    virtual bool OnWizardFinish() { return true; }
    // The page's topic in the help ("help\...chm::...htm").
    virtual QString HelpTopic() const = 0;
    // The page's caption ("Ascii Import Wizard  - 1/3").
    virtual QString Caption() const = 0;

    CDlgImportAsciiSheet& Sheet() const { return m_sheet; }

private:
    CDlgImportAsciiSheet& m_sheet;
};

class CDlgImportAsciiOne;

class CDlgImportAsciiSheet : public CZoralDialogEx {
    Q_OBJECT
public:
    enum WizardButton { kBack = 1, kNext = 2, kFinish = 4 };

    // `view` may be null (tests); its database is the target unless
    // SetDataBase names another.
    CDlgImportAsciiSheet(const QString& caption, QWidget* parent, CDlgGridView* view, const QStringList& files);
    ~CDlgImportAsciiSheet() override;

    // The target database (the view's, or one set here).
    ZrDataBase* DataBase() const { return m_pDataBase; }
    void SetDataBase(ZrDataBase* db) { m_pDataBase = db; }
    CDlgGridView* GridView() const { return m_pGridView; }
    // The running number of "Defined" lines (the view's; a private one without a view).
    unsigned& DefinedCounter();

    // The four pages in the order of the flow: page 1, separator page,
    // fixed-width page, and the single-file page 3 (one file) or the batch
    // page (several files).
    void AddStandardPages();

    // File `index` as chosen; empty outside the list.
    QString GetFileName(int index) const;
    // The file to read for file `index`: a spreadsheet or Access source is
    // converted to text in the sheet's temporary folder first (each call
    // converts again); when that fails, or for any other file, the chosen
    // path. Empty when the user cancelled the conversion: there is nothing
    // to read then, and nothing of the conversion is left behind.
    QString GetFilePath(int index);
    // A converter tells the sheet that the user cancelled it.
    void NoteConversionCancelled() { m_conversionCancelled = true; }
    // Whether the last GetFilePath ended in a cancelled conversion.
    bool ConversionCancelled() const { return m_conversionCancelled; }
    qsizetype FileCount() const { return m_arrFiles.size(); }
    const QStringList& TempFiles() const { return m_arrTempFiles; }
    // The folder the conversions write in ("" before the first); it goes
    // with the sheet.
    QString TempFolder() const { return m_tempDir ? m_tempDir->path() : QString(); }
    // Conversions of spreadsheet and Access sources: write `target` (text)
    // from `source`; false when it failed.
    using Converter = std::function<bool(const QString& source, const QString& target)>;
    void SetSpreadsheetConverter(Converter c) { m_spreadsheet = std::move(c); }
    void SetAccessConverter(Converter c) { m_access = std::move(c); }

    // How page 1 reads its rows (the text reader by default).
    void SetPreviewReader(zr::importwiz::PreviewReader reader) { m_previewReader = std::move(reader); }
    const zr::importwiz::PreviewReader& PreviewReader() const { return m_previewReader; }

    // The finish step of the single-file page (the text import writer on the
    // target database by default).
    using SingleWriter =
        std::function<AsciiImportResult(const AsciiImportSource&, const ColumnParamList&, int mode)>;
    void SetSingleWriter(SingleWriter w) { m_singleWriter = std::move(w); }
    AsciiImportResult WriteSingle(const AsciiImportSource& source, const ColumnParamList& columns, int mode);
    // The finish step of the batch page (the batch writer on the target
    // database by default).
    using BatchWriter = std::function<BatchImportResult(const std::vector<BatchImportFile>&,
                                                        const BatchImportSettings&, const ColumnParamList&,
                                                        int lineNaming, const BatchLineParams&, int mode)>;
    void SetBatchWriter(BatchWriter w) { m_batchWriter = std::move(w); }
    BatchImportResult WriteBatch(const std::vector<BatchImportFile>& files, const BatchImportSettings& settings,
                                 const ColumnParamList& columns, int lineNaming, const BatchLineParams& params,
                                 int mode);
    // Progress for the writers (done of total; false to cancel).
    void SetProgress(ZrAsciiImportWriter::Progress p) { m_progress = std::move(p); }
    const ZrAsciiImportWriter::Progress& Progress() const { return m_progress; }

    // ---- Pages ------------------------------------------------------------
    void AddPage(ZrImportPage* page);
    void RemovePage(ZrImportPage* page);
    // Removes every page after index `index`.
    void RemovePagesAfter(int index);
    int PageCount() const { return static_cast<int>(m_sequence.size()); }
    ZrImportPage* GetPage(int index) const;
    // Every page ever added, in the order it was first added.
    const std::vector<ZrImportPage*>& AllPages() const { return m_allPages; }
    ZrImportPage* ActivePage() const { return GetPage(m_active); }
    int ActiveIndex() const { return m_active; }
    CDlgImportAsciiOne* FirstPage() const;
    // Page 1's preview rows (empty before page 1 read them).
    const QStringList& PreviewRows() const;
    // The same rows untrimmed: what fixed widths cut.
    const QStringList& FixedWidthRows() const;

    // ---- Flow (what the buttons do) ----------------------------------------
    // Shows page 1.
    void Start();
    bool Next();
    bool Back();
    // True when the wizard closed as finished.
    bool Finish();
    bool IsFinished() const { return m_finished; }
    void SetWizardButtons(int buttons);
    int WizardButtons() const { return m_buttons; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }

    // Starts the flow, then runs modally (never where no window can show).
    int exec() override;
    // Cancel, Escape and the close box; refused while data are written.
    void reject() override;
    bool IsBusy() const { return m_busy; }

    // ---- Shared state --------------------------------------------------------
    QStringList m_arrFiles;
    QStringList m_arrTempFiles;
    CDlgGridView* m_pGridView = nullptr;
    ZrDataBase* m_pDataBase = nullptr;
    int m_nSplitByWidth = 0;
    int m_nHeaderRow = -1;
    int m_nUnitRow = -1;
    int m_nDataStartRow = 0;
    int m_nPreviewRows = zr::importwiz::kDefaultPreviewRows;
    int m_nFileType = 0;
    SeparatorOptions m_sepOptions;
    ColumnParamList m_arrColumns;
    int m_bWidthColumnsBuilt = 0;
    std::vector<int> m_arrWidths;

private:
    void Activate(int index);
    void UpdateButtons();

    std::vector<ZrImportPage*> m_allPages;
    std::vector<ZrImportPage*> m_sequence;
    std::vector<ZrImportPage*> m_fresh;  // added since last shown: initialised when shown
    int m_active = -1;
    int m_buttons = 0;
    bool m_finished = false;
    bool m_busy = false;  // a page is moving on or writing: the buttons wait
    bool m_conversionCancelled = false;
    unsigned m_ownCounter = 0;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    int m_tempSerial = 0;
    Converter m_spreadsheet;
    Converter m_access;
    zr::importwiz::PreviewReader m_previewReader;
    SingleWriter m_singleWriter;
    BatchWriter m_batchWriter;
    ZrAsciiImportWriter::Progress m_progress;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_heading = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};
