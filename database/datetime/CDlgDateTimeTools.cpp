/*
 * Provides two dialogs that work on date and time columns: one merges three columns into a date or
 * a time, the other copies a column from a reference database by matching times. The dialogs only
 * gather and check input; the calculation is done by zrdt::RunMerge and zrdt::ExtractByTime, which
 * receive column indices taken straight from the combo box rows. Both restore their last input
 * from the database's settings when built and save it before closing. OK arrives through the
 * accept override, and the dialog closes only when that code calls QDialog::accept itself.
 */
#include "database/datetime/CDlgDateTimeTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/progress/ZrToolProgress.h"
#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace zrdt {

// Repacks the main frame's three progress callbacks into the type the calculations take. The
// dialogs keep a copy and replace only its begin step, to set the caption.
Progress FrameProgress()
{
    const zr::ZrToolProgress frame = zr::FrameToolProgress();
    return Progress{frame.begin, frame.step, frame.end};
}

} // namespace zrdt

namespace {

// The output is written only on success, so a caller's preset value survives blank or unreadable
// text. Surrounding spaces are accepted.
bool DtParseInt(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

// Selects the stored position when it names an entry (settings come from a
// file and may be anything).
void DtSelectStored(QComboBox* combo, const QString& text)
{
    // An empty selection is saved as -1, which the range test rejects on reading, as it does a
    // position past the end: with five entries, only 0 to 4 are taken. The combo box then keeps
    // the selection it had.
    int index = -1;
    if (DtParseInt(text, index) && index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

QStringList DtColumnNames(ZrDataBase* db)
{
    QStringList names;
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line)
        return names;
    // A null channel still adds an empty name, because a name's row must equal its column index;
    // skipping it would shift the later columns by one.
    for (int i = 0; i < line->GetChannelCount(); ++i) {
        ZrChannel* ch = line->GetChannel(i);
        names << (ch ? ch->GetChannelName() : QString());
    }
    return names;
}

// Takes the row by reference and moves it on, so successive calls stack their fields. The label is
// returned for callers that change its text later.
QLabel* DtAddRow(QWidget* parent, QGridLayout* grid, int& row, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    ++row;
    return label;
}

// The stored values under these keys are combo box positions, except the target, which is kept as
// text because it may name a column that does not exist yet.
const QString kMergeRoot = QStringLiteral("ColumnTools");
const QString kMergeElement = QStringLiteral("ColumnTools:DateTimeMerge");
const QString kMergeMode = QStringLiteral("DateTimeMerge:Mode");
const QString kMergeFirst = QStringLiteral("DateTimeMerge:YearHour");
const QString kMergeSecond = QStringLiteral("DateTimeMerge:MonthMinute");
const QString kMergeThird = QStringLiteral("DateTimeMerge:DaySecond");
const QString kMergeTarget = QStringLiteral("DateTimeMerge:DateTime");

const QString kGetRoot = QStringLiteral("DatabaseTools");
const QString kGetElement = QStringLiteral("DatabaseTools:DateTimeGetChannel");
const QString kGetOldDate = QStringLiteral("DateTimeGetChannel:OldDate");
const QString kGetOldTime = QStringLiteral("DateTimeGetChannel:OldTime");
const QString kGetNewDate = QStringLiteral("DateTimeGetChannel:NewDate");
const QString kGetNewTime = QStringLiteral("DateTimeGetChannel:NewTime");
const QString kGetChannel = QStringLiteral("DateTimeGetChannel:Channel");
const QString kGetDummy = QStringLiteral("DateTimeGetChannel:Dummy");
const QString kGetErrorRange = QStringLiteral("DateTimeGetChannel:ErrorRange");
const QString kGetDir = QStringLiteral("DateTimeGetChannel:DatabaseDir");
const QString kGetName = QStringLiteral("DateTimeGetChannel:DatabaseName");

} // namespace

// ============================================================================
// CDlgDateTimeMerge

CDlgDateTimeMerge::CDlgDateTimeMerge(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zrdt::FrameProgress())
{
    setWindowTitle(Lang("Date/Time Merge", "日期/时间合并"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\Date_TimeMerge.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    m_mode = new QComboBox(this);
    m_mode->setToolTip(Lang("Merge into a date or into a time of day", "合并为日期或时间"));
    DtAddRow(this, grid, row, Lang("Merge Target", "合并目标"), m_mode);
    m_first = new QComboBox(this);
    m_second = new QComboBox(this);
    m_third = new QComboBox(this);
    m_target = new QComboBox(this);
    m_target->setEditable(true);
    m_target->setInsertPolicy(QComboBox::NoInsert);
    m_target->setToolTip(Lang("The merged column; a new name may be typed", "合并结果列；可输入新列名"));
    m_firstLabel = DtAddRow(this, grid, row, QString(), m_first);
    m_secondLabel = DtAddRow(this, grid, row, QString(), m_second);
    m_thirdLabel = DtAddRow(this, grid, row, QString(), m_third);
    m_targetLabel = DtAddRow(this, grid, row, QString(), m_target);
    m_retain = new QCheckBox(Lang("Retain Raw Data", "保留原始数据"), this);
    m_retain->setToolTip(Lang("Keep the three source columns after the merge", "合并后保留三个源数据列"));
    m_retain->setChecked(false);
    grid->addWidget(m_retain, row, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(zr::MakeOkCancelHelp(this));

    const QStringList names = DtColumnNames(m_db);
    // Qt selects the first entry when items are added to an empty combo box. Setting -1 leaves
    // each one blank, so the required-field check in OnOK fails until the user has chosen.
    for (QComboBox* c : {m_first, m_second, m_third, m_target}) {
        c->addItems(names);
        c->setCurrentIndex(-1);
    }
    m_target->setCurrentText(QString());
    m_mode->addItems({Lang("Date", "日期"), Lang("Time", "时间")});
    m_mode->setCurrentIndex(0);
    // The order matters: the mode is restored first, then the labels are set for it, and the
    // signal is connected last, so restoring does not trigger it.
    restoreInputs();
    setLabels();
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int) { setLabels(); });
    setMinimumWidth(320);
    adjustSize();
}

// The same three source fields serve both modes, and only their captions and tooltips change.
// Position 1 means time; position 0, or no selection, gives the date wording. The chosen columns
// stay as they are when the mode changes.
void CDlgDateTimeMerge::setLabels()
{
    const bool time = m_mode->currentIndex() == 1;
    m_firstLabel->setText(time ? Lang("Hour", "时") : Lang("Year", "年"));
    m_secondLabel->setText(time ? Lang("Minute", "分") : Lang("Month", "月"));
    m_thirdLabel->setText(time ? Lang("Second", "秒") : Lang("Day", "日"));
    m_targetLabel->setText(time ? Lang("Time", "时间") : Lang("Date", "日期"));
    m_first->setToolTip(time ? Lang("Column holding the hours", "小时所在列") : Lang("Column holding the years", "年份所在列"));
    m_second->setToolTip(time ? Lang("Column holding the minutes", "分钟所在列")
                              : Lang("Column holding the months", "月份所在列"));
    m_third->setToolTip(time ? Lang("Column holding the seconds", "秒所在列") : Lang("Column holding the days", "日所在列"));
}

// Does nothing without a database or a settings store. Stored positions that no longer fit the
// current columns leave their fields blank, so the user has to choose again.
void CDlgDateTimeMerge::restoreInputs()
{
    CXMLSetting* store = m_db ? m_db->GetXmlDBSetting() : nullptr;
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(kMergeRoot), kMergeElement);
    DtSelectStored(m_mode, store->ReadElement(el, kMergeMode));
    DtSelectStored(m_first, store->ReadElement(el, kMergeFirst));
    DtSelectStored(m_second, store->ReadElement(el, kMergeSecond));
    DtSelectStored(m_third, store->ReadElement(el, kMergeThird));
    const QString target = store->ReadElement(el, kMergeTarget);
    if (!target.isEmpty())
        m_target->setCurrentText(target);
}

// Called only after a merge that did not fail, so refused input does not replace the stored one.
void CDlgDateTimeMerge::saveInputs()
{
    CXMLSetting* store = m_db ? m_db->GetXmlDBSetting() : nullptr;
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(kMergeRoot), kMergeElement);
    store->WriteElement(el, kMergeMode, QString::number(m_mode->currentIndex()));
    store->WriteElement(el, kMergeFirst, QString::number(m_first->currentIndex()));
    store->WriteElement(el, kMergeSecond, QString::number(m_second->currentIndex()));
    store->WriteElement(el, kMergeThird, QString::number(m_third->currentIndex()));
    store->WriteElement(el, kMergeTarget, m_target->currentText());
    store->Save();
}

// Does not call the base class here: OnOK does so once everything has passed, and a refusal leaves
// the dialog open.
void CDlgDateTimeMerge::accept()
{
    OnOK();
}

// Goes through the checks, the merge, the view refresh and the saving in that order. False means
// the dialog stays open with its input intact; true means it has been closed as accepted.
bool CDlgDateTimeMerge::OnOK()
{
    // The dialog can be confirmed repeatedly after a refusal, so the checks of the previous
    // attempt are dropped before they are added again.
    ClearCheckSet();
    AddCheckComboBox(m_mode, kTextNotEmpty, true);
    AddCheckComboBox(m_first, kTextNotEmpty, true);
    AddCheckComboBox(m_second, kTextNotEmpty, true);
    AddCheckComboBox(m_third, kTextNotEmpty, true);
    AddCheckComboBox(m_target, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    if (!m_db)
        return false;
    const bool time = m_mode->currentIndex() == 1;
    const QString target = m_target->currentText().trimmed();
    // The result may not be written into one of its own sources. Names are compared trimmed and
    // without case, so " date" as the target collides with a source column "Date". Another
    // existing column passes this test.
    for (QComboBox* c : {m_first, m_second, m_third}) {
        if (zr::SameName(c->currentText().trimmed(), target)) {
            zr::ZrMessageBox::Info(time ? Lang("The time column is in use, please change the name of the time column!",
                                               "时间列已被使用，请修改时间列的名称！")
                                        : Lang("The date column is in use, please change the name of the date column!",
                                               "日期列已被使用，请修改日期列的名称！"),
                                   QStringLiteral("Tip!"), this);
            return false;
        }
    }
    zrdt::MergeRequest rq;
    rq.mode = time ? zrdt::MergeMode::Time : zrdt::MergeMode::Date;
    rq.first = m_first->currentIndex();
    rq.second = m_second->currentIndex();
    rq.third = m_third->currentIndex();
    rq.target = target;
    rq.keepSources = m_retain->isChecked();
    // The copy keeps the step and end callbacks, and only begin is replaced, to show a caption in
    // the current language. The replacement calls the member's begin, not the copy's, so it does
    // not call itself. It captures this, which is valid because the merge finishes inside this
    // call.
    zrdt::Progress progress = m_progress;
    progress.begin = [this](const QString&, int delayMs) {
        if (m_progress.begin)
            m_progress.begin(Lang("Date/time merge...", "日期/时间合并..."), delayMs);
    };
    m_result = zrdt::RunMerge(*m_db, rq, progress);
    // Only Failed keeps the dialog open. Other results continue to the refresh and the saving.
    if (m_result == zrdt::RunResult::Failed) {
        zr::ZrMessageBox::Info(Lang("The column could not be added. %1", "无法添加数据列。%1").arg(m_db->GetLastError()),
                               QStringLiteral("Tip!"), this);
        return false;
    }
    // The flag is true only when the merge completed and the source columns were not to be kept,
    // so the receiver can tell that case from a merge that leaves them in place.
    if (m_refresh)
        m_refresh(m_result == zrdt::RunResult::Done && !rq.keepSources);
    saveInputs();
    QDialog::accept();
    return true;
}

// ============================================================================
// CDlgDateTimeGetChannel

CDlgDateTimeGetChannel::CDlgDateTimeGetChannel(ZrDataBase* db, std::vector<Candidate> candidates,
                                               OpenDatabaseLookup lookup, const QString& projectDir, QWidget* parent)
    : CZoralDialogEx(parent),
      m_db(db),
      m_candidates(std::move(candidates)),
      m_lookup(std::move(lookup)),
      m_refDir(projectDir),
      m_progress(zrdt::FrameProgress())
{
    setWindowTitle(Lang("Extract Data Column by Time Column", "按时间列提取数据列"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\ExtractDataByTimeColumn.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    m_tDate = new QComboBox(this);
    m_tDate->setToolTip(Lang("Date column of this database", "本数据库的日期列"));
    DtAddRow(this, grid, row, Lang("Raw Date Column", "原日期列"), m_tDate);
    m_tTime = new QComboBox(this);
    m_tTime->setToolTip(Lang("Time column of this database", "本数据库的时间列"));
    DtAddRow(this, grid, row, Lang("Raw Time Column", "原时间列"), m_tTime);
    m_ref = new QComboBox(this);
    m_ref->setEditable(true);
    m_ref->setInsertPolicy(QComboBox::NoInsert);
    m_ref->setToolTip(Lang("The database the column is taken from", "提取数据列的参考数据库"));
    m_browse = new QPushButton(Lang("Browse", "浏览"), this);
    m_browse->setToolTip(Lang("Choose the reference database file", "选择参考数据库文件"));
    auto* refRow = new QWidget(this);
    auto* refLayout = new QHBoxLayout(refRow);
    refLayout->setContentsMargins(0, 0, 0, 0);
    refLayout->addWidget(m_ref, 1);
    refLayout->addWidget(m_browse);
    DtAddRow(this, grid, row, Lang("Reference Database", "参考数据库"), refRow);
    m_rDate = new QComboBox(this);
    m_rDate->setToolTip(Lang("Date column of the reference database", "参考数据库的日期列"));
    DtAddRow(this, grid, row, Lang("New Date Column", "新日期列"), m_rDate);
    m_rTime = new QComboBox(this);
    m_rTime->setToolTip(Lang("Time column of the reference database", "参考数据库的时间列"));
    DtAddRow(this, grid, row, Lang("New Time Column", "新时间列"), m_rTime);
    m_extract = new QComboBox(this);
    m_extract->setToolTip(Lang("The reference column to copy", "要提取的参考数据列"));
    DtAddRow(this, grid, row, Lang("Extract Column", "提取列"), m_extract);
    m_null = new QComboBox(this);
    m_null->setToolTip(Lang("Fill the values left missing along each line", "沿测线插值填补空值"));
    DtAddRow(this, grid, row, Lang("Null Processing", "空值处理"), m_null);
    m_error = new QLineEdit(this);
    m_error->setToolTip(Lang("Largest time difference in seconds that still matches; empty for no limit",
                             "可匹配的最大时间差（秒）；空为不限"));
    DtAddRow(this, grid, row, Lang("Error Range", "误差范围"), m_error);
    m_method = new QComboBox(this);
    m_method->setToolTip(Lang("How missing values are filled", "空值的插值方法"));
    DtAddRow(this, grid, row, Lang("Interpolation Method", "插值方法"), m_method);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(zr::MakeOkCancelHelp(this));

    const QStringList names = DtColumnNames(m_db);
    // These lists keep Qt's automatic selection of the first entry, so column 0 is the default
    // unless the settings name another one.
    m_tDate->addItems(names);
    m_tTime->addItems(names);
    for (const Candidate& c : m_candidates)
        m_ref->addItem(c.name);
    // No reference is preselected, since choosing one is what fills the three lists of reference
    // columns.
    m_ref->setCurrentIndex(-1);
    m_null->addItems({Lang("No", "否"), Lang("Yes", "是")});
    m_null->setCurrentIndex(0);
    m_method->addItems({Lang("Akima", "Akima"), Lang("Cubic Spline", "三次样条")});
    m_method->setCurrentIndex(0);
    loadSettings();
    // The signal is not connected yet, so the method field is brought into line with the restored
    // choice by hand.
    OnNullProcessingChanged();

    connect(m_null, &QComboBox::currentIndexChanged, this, [this](int) { OnNullProcessingChanged(); });
    // The activated signal comes from a user's choice only. OnBrowseReference sets the text in
    // code and therefore loads the columns itself.
    connect(m_ref, &QComboBox::activated, this, [this](int i) { OnReferenceSelected(i); });
    connect(m_browse, &QPushButton::clicked, this, [this]() { OnBrowseReference(); });
    setMinimumWidth(420);
    adjustSize();
}

// The method matters only with filling switched on, which is position 1; OnExtract reads it under
// the same condition.
void CDlgDateTimeGetChannel::OnNullProcessingChanged()
{
    m_method->setEnabled(m_null->currentIndex() == 1);
}

// Prefers a database the lookup reports as open, which stays the property of its owner and leaves
// `owned` empty. Otherwise the file is read into a new object held by `owned`, and the returned
// pointer is valid only as long as that is. Null means the file could not be read and the user has
// been told.
ZrDataBase* CDlgDateTimeGetChannel::openReference(const QString& path, std::unique_ptr<ZrDataBase>& owned)
{
    if (m_lookup)
        if (ZrDataBase* open = m_lookup(path))
            return open;
    owned = std::make_unique<ZrDataBase>();
    if (!owned->ReadFile(path)) {
        owned.reset();
        zr::ZrMessageBox::Warning(Lang("File format not supported!", "不支持的文件格式！"), QStringLiteral("Tip!"), this);
        return nullptr;
    }
    return owned.get();
}

// The database is needed only for its column names, which are copied, so one read from file is
// released on return. OnExtract opens it again for the real work.
bool CDlgDateTimeGetChannel::ListReferenceColumns(const QString& path)
{
    std::unique_ptr<ZrDataBase> owned;
    ZrDataBase* ref = openReference(path, owned);
    if (!ref)
        return false;
    const QStringList names = DtColumnNames(ref);
    for (QComboBox* c : {m_rDate, m_rTime, m_extract}) {
        // Clearing first removes the columns of the previous reference; their positions would mean
        // something else in the new one.
        c->clear();
        c->addItems(names);
    }
    return true;
}

// The rows of the list were added in candidate order, so the row is also the index into
// m_candidates. The range test covers a row with no candidate behind it.
void CDlgDateTimeGetChannel::OnReferenceSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(m_candidates.size()))
        return;
    const QFileInfo info(m_candidates[static_cast<size_t>(index)].path);
    m_refName = info.fileName();
    m_refDir = info.absolutePath() + QLatin1Char('/');
    ListReferenceColumns(info.absoluteFilePath());
}

void CDlgDateTimeGetChannel::OnBrowseReference()
{
    // Starts from the directory and name used last, which come from the settings or from an
    // earlier choice.
    const QString start = QDir(m_refDir).filePath(m_refName);
    const QString path = zr::ZrFilePicker::GetOpenFileName(Lang("Specify Database", "指定数据库"), start,
                                                           QStringLiteral("Database (*.zdb)"), this);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    m_refName = info.fileName();
    m_refDir = info.absolutePath() + QLatin1Char('/');
    m_ref->setCurrentText(m_refName);
    ListReferenceColumns(info.absoluteFilePath());
}

// The saved name and directory only prepare the browse dialog; no reference is opened here. The
// reference column lists are still empty at this point, so only the choices about this database,
// the null processing and the error range are restored.
void CDlgDateTimeGetChannel::loadSettings()
{
    CXMLSetting* store = m_db ? m_db->GetXmlDBSetting() : nullptr;
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(kGetRoot), kGetElement);
    DtSelectStored(m_tDate, store->ReadElement(el, kGetOldDate));
    DtSelectStored(m_tTime, store->ReadElement(el, kGetOldTime));
    DtSelectStored(m_null, store->ReadElement(el, kGetDummy));
    const QString error = store->ReadElement(el, kGetErrorRange);
    if (!error.isEmpty())
        m_error->setText(error);
    // A stored directory replaces the project directory given to the constructor, which remains
    // the start when nothing is stored.
    const QString dir = store->ReadElement(el, kGetDir);
    if (!dir.isEmpty())
        m_refDir = dir;
    const QString name = store->ReadElement(el, kGetName);
    if (!name.isEmpty())
        m_refName = name;
}

void CDlgDateTimeGetChannel::saveSettings()
{
    CXMLSetting* store = m_db ? m_db->GetXmlDBSetting() : nullptr;
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(kGetRoot), kGetElement);
    store->WriteElement(el, kGetOldDate, QString::number(m_tDate->currentIndex()));
    store->WriteElement(el, kGetOldTime, QString::number(m_tTime->currentIndex()));
    store->WriteElement(el, kGetNewDate, QString::number(m_rDate->currentIndex()));
    store->WriteElement(el, kGetNewTime, QString::number(m_rTime->currentIndex()));
    store->WriteElement(el, kGetChannel, QString::number(m_extract->currentIndex()));
    store->WriteElement(el, kGetDummy, QString::number(m_null->currentIndex()));
    store->WriteElement(el, kGetErrorRange, m_error->text());
    store->WriteElement(el, kGetDir, m_refDir);
    store->WriteElement(el, kGetName, m_refName);
    store->Save();
}

void CDlgDateTimeGetChannel::accept()
{
    OnExtract();
}

// Returns false, with the dialog left open, only for problems found before the calculation: a
// blank field, no database, or a reference that is missing or unreadable. Once the extraction has
// run, the dialog closes and true is returned whatever the outcome, so m_result is what tells
// success from failure.
bool CDlgDateTimeGetChannel::OnExtract()
{
    ClearCheckSet();
    for (QComboBox* c : {m_tDate, m_tTime, m_ref, m_rDate, m_rTime, m_extract, m_null})
        AddCheckComboBox(c, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;
    m_refName = m_ref->currentText().trimmed();
    // A plain name is looked up in the remembered directory: "base.zdb" with "/survey/" gives
    // "/survey/base.zdb". QDir::filePath returns an absolute path unchanged, so a full path may be
    // typed as well.
    const QString path = QDir(m_refDir).filePath(m_refName);
    if (!QFileInfo(path).isFile()) {
        zr::ZrMessageBox::Info(Lang("The reference database was not found!", "未找到参考数据库！"),
                               QStringLiteral("Tip!"), this);
        return false;
    }
    // Must stay alive until the extraction ends, since `ref` may point into it.
    std::unique_ptr<ZrDataBase> owned;
    ZrDataBase* ref = openReference(QFileInfo(path).absoluteFilePath(), owned);
    if (!ref)
        return false;

    zrdt::ExtractRequest rq;
    rq.targetDate = m_tDate->currentIndex();
    rq.targetTime = m_tTime->currentIndex();
    rq.referenceDate = m_rDate->currentIndex();
    rq.referenceTime = m_rTime->currentIndex();
    rq.referenceColumn = m_extract->currentIndex();
    // With null processing off, the request keeps its own default for filling, whatever the
    // disabled method field shows.
    if (m_null->currentIndex() == 1)
        rq.fill = m_method->currentIndex() == 1 ? zrdt::GapFill::CubicSpline : zrdt::GapFill::Akima;
    const QString error = m_error->text().trimmed();
    if (!error.isEmpty()) {
        // A text that does not read as a number is a range of 0 (exact
        // matches only), as the C library's reading of it would give.
        bool ok = false;
        const double e = error.toDouble(&ok);
        rq.errorRange = ok && std::isfinite(e) ? e : 0.0;
    }
    zrdt::Progress progress = m_progress;
    progress.begin = [this](const QString& caption, int delayMs) {
        if (!m_progress.begin)
            return;
        // The calculation reports more than one phase, told apart by how its caption begins. The
        // comparison depends on that English wording, so changing it there would show the
        // extraction caption for the statistics phase too.
        if (caption.startsWith(QStringLiteral("Statistical")))
            m_progress.begin(Lang("Statistical Data...", "统计数据..."), delayMs);
        else
            m_progress.begin(Lang("Extract data column by time...", "按时间提取数据列..."), delayMs);
    };
    m_result = zrdt::ExtractByTime(*m_db, *ref, rq, progress);
    // A reference read from file is released before any message appears; `ref` must not be used
    // from here on.
    owned.reset();
    if (m_result == zrdt::RunResult::Failed)
        zr::ZrMessageBox::Info(Lang("The column could not be extracted; the database is unchanged. %1",
                                    "无法提取数据列，数据库未改变。%1")
                                   .arg(m_db->GetLastError()),
                               QStringLiteral("Tip!"), this);
    saveSettings();
    QDialog::accept();
    return true;
}
