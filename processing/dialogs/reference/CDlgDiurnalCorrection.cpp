/*
 * Shows one dialog for all the base-station jobs and turns its fields into DiurnalParams. build()
 * creates the fields for every kind and hides those the kind does not use, so Params() can read
 * them without asking which are shown. Only the base picker differs in type: a file line, a
 * checked list or a combo, of which one exists. firstBase() resolves that picker to a database,
 * and fillBaseColumns() offers its columns whenever the choice changes. OnOK() tests the
 * parameters and the raw texts, and closes the dialog only when all of them pass.
 */
#include "processing/dialogs/reference/CDlgDiurnalCorrection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// The ids run on from 1101, so kDcIdBaseDate is 1102 and kDcIdInterval 1118; an entry put in the
// middle shifts all that follow. The three base pickers share kDcIdBase, as only one of them is
// built.
enum : int {
    kDcIdBase = 1101,
    kDcIdBaseDate,
    kDcIdBaseTypedDate,
    kDcIdBaseTime,
    kDcIdBaseField,
    kDcIdDate,
    kDcIdTypedDate,
    kDcIdTime,
    kDcIdField,
    kDcIdDatum,
    kDcIdTolerance,
    kDcIdPower,
    kDcIdOutput,
    kDcIdScope,
    kDcIdResult,
    kDcIdWindow,
    kDcIdThreshold,
    kDcIdInterval,
};

// Gives the combos a usable width even while they are empty, as the base columns are before a base
// is chosen.
constexpr int kDcComboChars = 22;

// The item is recognised by its position, index 0, and not by this text, so the wording can change
// freely.
QString DcTypedDateItem()
{
    return Lang("(typed date)", "（输入日期）");
}

// The numeric columns of `db`; with `typed`, "(typed date)" first.
void DcFillColumns(QComboBox* combo, ZrDataBase* db, bool typed, const QString& current)
{
    // Clearing drops the selection, so a caller that wants to keep it must read it first and pass
    // it as `current`.
    combo->clear();
    zrtool::ColumnComboOptions options;
    options.numericOnly = true;
    if (db)
        zrtool::FillColumnCombo(combo, db, options);
    // Inserted after the columns are filled, so that it stands at index 0, where DcColumnOf and
    // updateEnabled look for it.
    if (typed)
        combo->insertItem(0, DcTypedDateItem());
    // An empty name selects the typed date where that is offered. Otherwise the name is searched,
    // and one the database lacks gives -1, which leaves the combo without a selection.
    const int at = current.isEmpty() && typed ? 0 : combo->findText(current);
    combo->setCurrentIndex(at);
}

// An empty result stands for the typed date, the same meaning an empty date column has in
// DiurnalParams.
QString DcColumnOf(const QComboBox* combo, bool typed)
{
    if (typed && combo->currentIndex() == 0)
        return QString();
    return combo->currentText();
}

} // namespace

// The candidates are plain pointers that the dialog does not own: they must not be null and have
// to outlive it. The proposal is kept in m_proposed because the base columns can only be selected
// once a base has been read.
CDlgDiurnalCorrection::CDlgDiurnalCorrection(CMainFrame* frame, ZrDataBase* db, std::vector<ZrDataBase*> candidates,
                                             const DiurnalParams& proposed, QWidget* parent)
    : CZoralDialogEx(parent), m_frame(frame), m_db(db), m_candidates(std::move(candidates)), m_kind(proposed.kind),
      m_proposed(proposed)
{
    build(proposed);
}

CDlgDiurnalCorrection::~CDlgDiurnalCorrection() = default;

// The order counts. A picker's signal is connected after its first selection is made, so that
// fillBaseColumns does not run while later fields are still missing; it is called once near the
// end, when all the fields it touches exist.
void CDlgDiurnalCorrection::build(const DiurnalParams& p)
{
    setWindowTitle(DiurnalTitle(m_kind));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // The row number advances only for rows that are shown, so unused fields leave no gaps in the
    // grid.
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
    };
    // A row this kind does not use: its field kept (hidden) for Params().
    const auto addRowIf = [&](bool used, const QString& label, QWidget* field, int id, const QString& tip) {
        // Hiding is needed as well as leaving the field out of the grid: a child widget in no
        // layout would otherwise appear in the dialog's corner when it is shown.
        if (used)
            addRow(label, field, id, tip);
        else
            field->hide();
    };
    const bool reduction = IsReductionKind(m_kind);
    const bool match = IsMatchKind(m_kind);
    // Covers every kind that writes a corrected column into the survey, whichever base picker it
    // uses.
    const bool correction = !reduction && !match;
    const auto combo = [this] {
        auto* c = new QComboBox(this);
        c->setMinimumContentsLength(kDcComboChars);
        return c;
    };

    // The base(s).
    if (m_kind == DiurnalKind::Artifact) {
        auto* fileRow = new QWidget(this);
        auto* box = new QHBoxLayout(fileRow);
        box->setContentsMargins(0, 0, 0, 0);
        m_baseFile = new QLineEdit(p.bases.isEmpty() ? QString() : p.bases.front(), fileRow);
        m_browse = new QPushButton(Lang("Browse", "浏览"), fileRow);
        m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        m_browse->setToolTip(Lang("Choose the base-station database file", "选择基站数据库文件"));
        box->addWidget(m_baseFile, 1);
        box->addWidget(m_browse);
        addRow(Lang("Base database", "基站数据库"), fileRow, kDcIdBase,
               Lang("The base station's readings; read only", "基站读数；只读"));
        connect(m_browse, &QPushButton::clicked, this, [this] { onBrowse(); });
        // editingFinished comes on Enter or when the line loses focus, so a path is not opened at
        // each typed letter.
        connect(m_baseFile, &QLineEdit::editingFinished, this, [this] { fillBaseColumns(); });
    } else if (m_kind == DiurnalKind::Multiple) {
        m_baseList = new QListWidget(this);
        // Row i of the list is m_candidates[i], and firstBase() relies on it, so the list must not
        // be sorted or filtered. The path in UserRole is what Params() returns.
        for (ZrDataBase* d : m_candidates) {
            auto* item = new QListWidgetItem(d->GetDbName(), m_baseList);
            item->setData(Qt::UserRole, d->GetDbPath());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(p.bases.contains(d->GetDbPath()) ? Qt::Checked : Qt::Unchecked);
        }
        m_baseList->setMaximumHeight(110);
        addRow(Lang("Base databases", "基站数据库"), m_baseList, kDcIdBase,
               Lang("The stations weighted by inverse distance, from their X and Y; read only",
                    "按距离倒数加权的基站（位置取自其X、Y列）；只读"));
        connect(m_baseList, &QListWidget::itemChanged, this, [this] { fillBaseColumns(); });
    } else {
        m_base = combo();
        // Added in the order of m_candidates, because firstBase() uses the combo's index on that
        // vector.
        for (ZrDataBase* d : m_candidates)
            m_base->addItem(d->GetDbName(), d->GetDbPath());
        // A proposed base that is no longer among the candidates gives -1, so nothing is selected
        // and OnOK asks for a choice.
        m_base->setCurrentIndex(p.bases.isEmpty() ? -1 : m_base->findData(p.bases.front()));
        addRow(Lang("Base database", "基站数据库"), m_base, kDcIdBase,
               Lang("The open database of the base station's readings; read only", "已打开的基站读数数据库；只读"));
        connect(m_base, &QComboBox::currentIndexChanged, this, [this] { fillBaseColumns(); });
    }
    // The base combos stay empty here and are filled by fillBaseColumns at the end; the survey's
    // combos can be filled at once, since m_db is fixed.
    m_baseDate = combo();
    addRow(Lang("Base date column", "基站日期列"), m_baseDate, kDcIdBaseDate,
           Lang("The base's date column, or a typed date for a base without one", "基站日期列，无日期列时输入日期"));
    m_baseTypedDate = new QLineEdit(DiurnalDateText(p.baseTypedDate), this);
    m_baseTypedDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    addRow(Lang("Base date", "基站日期"), m_baseTypedDate, kDcIdBaseTypedDate,
           Lang("The day of every base reading (yyyy-mm-dd)", "全部基站读数的日期（年-月-日）"));
    m_baseTime = combo();
    addRow(Lang("Base time column", "基站时间列"), m_baseTime, kDcIdBaseTime,
           Lang("The base's time of day in decimal hours", "基站时间（十进制小时）"));
    m_baseField = combo();
    addRow(Lang("Base field column", "基站场值列"), m_baseField, kDcIdBaseField,
           Lang("The base's readings", "基站读数"));

    // The survey.
    m_date = combo();
    DcFillColumns(m_date, m_db, true, p.date);
    addRowIf(!reduction, Lang("Survey date column", "测量日期列"), m_date, kDcIdDate,
           Lang("The survey's date column, or a typed date for a survey without one",
                "测量日期列，无日期列时输入日期"));
    m_typedDate = new QLineEdit(DiurnalDateText(p.typedDate), this);
    m_typedDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    addRowIf(!reduction, Lang("Survey date", "测量日期"), m_typedDate, kDcIdTypedDate,
           Lang("The day of every survey reading (yyyy-mm-dd)", "全部测量读数的日期（年-月-日）"));
    m_time = combo();
    DcFillColumns(m_time, m_db, false, p.time);
    addRowIf(!reduction, Lang("Survey time column", "测量时间列"), m_time, kDcIdTime,
           Lang("The survey's time of day in decimal hours", "测量时间（十进制小时）"));
    m_field = combo();
    DcFillColumns(m_field, m_db, false, p.field);
    addRowIf(correction, Lang("Field column", "场值列"), m_field, kDcIdField,
             Lang("The readings corrected", "要改正的读数"));

    // Datum, tolerance, weighting.
    auto* datumRow = new QWidget(this);
    auto* datumBox = new QHBoxLayout(datumRow);
    datumBox->setContentsMargins(0, 0, 0, 0);
    m_datumMode = new QComboBox(datumRow);
    m_datumMode->addItem(Lang("Base mean", "基站均值"));
    m_datumMode->addItem(Lang("Typed value", "输入值"));
    // Index 1 means the typed value; updateEnabled and Params test that position, so the order of
    // the two items is part of the meaning.
    m_datumMode->setCurrentIndex(p.typedDatum ? 1 : 0);
    // Its parent is datumRow, so hiding the row for an unused kind hides the mode and the value
    // together.
    m_datum = new QLineEdit(zr::FormatTrimmed(p.datum), datumRow);
    datumBox->addWidget(m_datumMode);
    datumBox->addWidget(m_datum, 1);
    addRowIf(correction, Lang("Datum", "基准值"), datumRow, kDcIdDatum,
           Lang("The level the base variation is taken from: the base's mean reading or a typed value",
                "日变的基准：基站读数均值或输入值"));
    // Shown for every kind, since each of the jobs reads the base between its readings.
    m_tolerance = new QLineEdit(zr::FormatTrimmed(p.tolerance), this);
    addRow(Lang("Largest base gap (s)", "基站最大间隔（秒）"), m_tolerance, kDcIdTolerance,
           Lang("Base readings farther apart give no correction between them (null); 0: any gap",
                "相隔更远的基站读数之间不作改正（空值）；0 为不限"));
    m_power = new QLineEdit(zr::FormatTrimmed(p.power), this);
    if (m_kind == DiurnalKind::Multiple)
        addRow(Lang("Distance power", "距离幂次"), m_power, kDcIdPower,
               Lang("Each station weighs 1/distance^power", "每个基站的权为 1/距离^幂次"));
    else
        m_power->hide();

    // Reduction: despiking and resampling.
    m_window = new QLineEdit(QString::number(p.window), this);
    addRowIf(reduction, Lang("Median window (readings)", "中值窗口（读数个数）"), m_window, kDcIdWindow,
             Lang("The running median is taken over this many readings (odd)", "滑动中值所用的读数个数（奇数）"));
    m_threshold = new QLineEdit(zr::FormatTrimmed(p.threshold), this);
    addRowIf(reduction, Lang("Spike threshold", "尖峰阈值"), m_threshold, kDcIdThreshold,
             Lang("A reading farther than this from the running median is dropped as a spike",
                  "与滑动中值之差超过此值的读数作为尖峰剔除"));
    m_interval = new QLineEdit(zr::FormatTrimmed(p.interval), this);
    addRowIf(reduction, Lang("Interval (s)", "采样间隔（秒）"), m_interval, kDcIdInterval,
             Lang("The base's readings are resampled at every multiple of this interval",
                  "基站读数按此间隔的整数倍重新采样"));

    // The same field names the output column of a correction and the base column of a match; only
    // label and tip change.
    m_output = new QLineEdit(p.output, this);
    addRowIf(!reduction, match ? Lang("Base column", "基站列") : Lang("Output column", "输出列"), m_output,
             kDcIdOutput,
             match ? Lang("The column of the new database receiving the base reading at each sample's time",
                          "新数据库中存放各点时刻基站读数的列")
                   : Lang("Column receiving the corrected field, with the field's unit; an existing column is "
                          "overwritten",
                          "存放改正后场值的列，单位同场值列；已有的列将被覆盖"));
    m_scope = combo();
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRowIf(correction, Lang("Lines", "测线"), m_scope, kDcIdScope, Lang("The lines corrected", "要改正的测线"));

    // Matching: the new database.
    auto* resultRow = new QWidget(this);
    auto* resultBox = new QHBoxLayout(resultRow);
    resultBox->setContentsMargins(0, 0, 0, 0);
    m_result = new QLineEdit(p.resultPath, resultRow);
    m_browseResult = new QPushButton(Lang("Browse", "浏览"), resultRow);
    m_browseResult->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_browseResult->setToolTip(Lang("Choose the file of the matched database", "选择匹配结果数据库文件"));
    resultBox->addWidget(m_result, 1);
    resultBox->addWidget(m_browseResult);
    addRowIf(match, Lang("Result database", "结果数据库"), resultRow, kDcIdResult,
             Lang("A new database of the survey's lines and the base column; opened when written",
                  "由测量测线和基站列组成的新数据库；写成后打开"));
    connect(m_browseResult, &QPushButton::clicked, this, [this] { onBrowseResult(); });

    auto* buttons = zrtool::MakeToolButtons(
        this,
        match       ? Lang("Write the matched database", "写入匹配结果数据库")
        : reduction ? Lang("Despike and resample the base's readings", "剔除尖峰并重新采样基站读数")
                    : Lang("Remove the base variation and write the output column", "去除基站日变并写入输出列"),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // The name goes on following the chosen field as long as it is empty or still the one
    // DiurnalOutputName gives for the proposal. A name that differs is taken as the user's own and
    // left alone.
    m_autoOutput = p.output.isEmpty() || p.output == DiurnalOutputName(p);
    // Called before the connections below, so that filling the combos does not rewrite the
    // proposed output name.
    fillBaseColumns();
    // textEdited reports only typing, not setText, so the names that onFieldChanged writes do not
    // switch the following off.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] { onFieldChanged(); });
    connect(m_baseField, &QComboBox::currentIndexChanged, this, [this] { onFieldChanged(); });
    connect(m_date, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(m_baseDate, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(m_datumMode, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    updateEnabled();
    // The size is settled first, so that width() is what the layout asks for and the minimum can
    // only widen it: a correction that needs 520 keeps 520, while a match of the same width is
    // raised to 640.
    adjustSize();
    // The result database's full path reads whole.
    setMinimumWidth(qMax(width(), match ? 640 : 480));
}

// Returns the database whose columns are offered, or null when none is chosen or the file does not
// open. For a file the pointer belongs to m_fileBase and ends when another path is opened, so it
// should be used at once and not kept.
ZrDataBase* CDlgDiurnalCorrection::firstBase()
{
    if (m_base)
        return m_base->currentIndex() >= 0 && m_base->currentIndex() < int(m_candidates.size())
                   ? m_candidates[std::size_t(m_base->currentIndex())]
                   : nullptr;
    if (m_baseList) {
        // The first checked station stands for all of them: the column names picked from it are
        // used for every base in the list.
        for (int i = 0; i < m_baseList->count(); ++i)
            if (m_baseList->item(i)->checkState() == Qt::Checked)
                return m_candidates[std::size_t(i)];
        return nullptr;
    }
    const QString path = m_baseFile ? m_baseFile->text().trimmed() : QString();
    if (path.isEmpty())
        return nullptr;
    // A path that is already held is not opened again, so leaving the line without a change costs
    // nothing. A new path replaces the holder, which releases the earlier one.
    if (!m_fileBase || m_fileBase->Path() != path) {
        m_fileBase = std::make_unique<zrtool::ZrSecondDatabase>();
        if (!m_fileBase->Open(m_frame, path))
            return nullptr;
    }
    return m_fileBase->Get();
}

// Keeps the chosen column names when the base changes, so that going from one station to another
// with the same columns needs no new choice. A name the new base lacks ends up unselected.
void CDlgDiurnalCorrection::fillBaseColumns()
{
    ZrDataBase* base = firstBase();
    // The three names are read before any combo is refilled. A combo without items has had no
    // columns to choose from yet, so the proposal is used: with no base at first, the proposed
    // time and field are still selected once a base is picked.
    const QString date = m_baseDate->count() ? DcColumnOf(m_baseDate, true) : m_proposed.baseDate;
    const QString time = m_baseTime->count() ? m_baseTime->currentText() : m_proposed.baseTime;
    const QString field = m_baseField->count() ? m_baseField->currentText() : m_proposed.baseField;
    DcFillColumns(m_baseDate, base, true, date);
    DcFillColumns(m_baseTime, base, false, time);
    DcFillColumns(m_baseField, base, false, field);
    updateEnabled();
}

void CDlgDiurnalCorrection::onBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(
        Lang("Base-Station Database", "基站数据库"), m_baseFile->text(), QStringLiteral("Database (*.zdb)"), this);
    if (chosen.isEmpty())
        return;
    // setText does not emit editingFinished, so the columns have to be refilled by hand on the
    // next line.
    m_baseFile->setText(chosen);
    fillBaseColumns();
}

void CDlgDiurnalCorrection::onBrowseResult()
{
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(Lang("Matched Database", "匹配结果数据库"),
                                                             m_result->text(), QStringLiteral("Database (*.zdb)"),
                                                             this);
    // Cancelling the picker keeps the path typed before. The name is only stored here; whether it
    // may be used is decided when the job runs.
    if (!chosen.isEmpty())
        m_result->setText(chosen);
}

void CDlgDiurnalCorrection::onFieldChanged()
{
    // The name is worked out from the parameters as they stand now, the new field among them.
    if (m_autoOutput)
        m_output->setText(DiurnalOutputName(Params()));
}

// A typed value can be edited only while its combo points to it: index 0 for the two dates, index
// 1 for the datum. Runs after each change of these combos and after the base columns are refilled.
void CDlgDiurnalCorrection::updateEnabled()
{
    m_typedDate->setEnabled(m_date->currentIndex() == 0);
    m_baseTypedDate->setEnabled(m_baseDate->currentIndex() == 0);
    m_datum->setEnabled(m_datumMode->currentIndex() == 1);
}

// Reads the fields as they are and never complains, because onFieldChanged also calls it while the
// user is still filling in the form. The results of the parsing calls are ignored here; OnOK
// parses the same texts again and refuses those that fail.
DiurnalParams CDlgDiurnalCorrection::Params() const
{
    DiurnalParams p = DefaultDiurnalParams(m_kind);
    // Cleared so that only what the picker shows ends up in the list, whatever the defaults bring.
    p.bases.clear();
    // Bases are passed on as file paths, not pointers. Each picker is tested first, as the two
    // that were not built are null.
    if (m_base && m_base->currentIndex() >= 0)
        p.bases << m_base->currentData().toString();
    if (m_baseList)
        for (int i = 0; i < m_baseList->count(); ++i)
            if (m_baseList->item(i)->checkState() == Qt::Checked)
                p.bases << m_baseList->item(i)->data(Qt::UserRole).toString();
    if (m_baseFile && !m_baseFile->text().trimmed().isEmpty())
        p.bases << m_baseFile->text().trimmed();
    // Empty when the typed date is selected; the date parsed on the next line is then the one that
    // counts.
    p.baseDate = DcColumnOf(m_baseDate, true);
    ParseDiurnalDate(m_baseTypedDate->text(), p.baseTypedDate);
    p.baseTime = m_baseTime->currentText();
    p.baseField = m_baseField->currentText();
    p.date = DcColumnOf(m_date, true);
    ParseDiurnalDate(m_typedDate->text(), p.typedDate);
    p.time = m_time->currentText();
    p.field = m_field->currentText();
    p.typedDatum = m_datumMode->currentIndex() == 1;
    zr::ParseDouble(m_datum->text(), p.datum);
    zr::ParseDouble(m_tolerance->text(), p.tolerance);
    zr::ParseDouble(m_power->text(), p.power);
    p.output = m_output->text().trimmed();
    p.scope = m_scope->currentIndex();
    p.resultPath = m_result->text().trimmed();
    zr::ParseInt(m_window->text(), p.window);
    zr::ParseDouble(m_threshold->text(), p.threshold);
    zr::ParseDouble(m_interval->text(), p.interval);
    return p;
}

// Takes the place of QDialog's own accept, so the OK button cannot close the dialog without the
// checks in OnOK.
void CDlgDiurnalCorrection::accept()
{
    OnOK();
}

// The checks run roughly in the order of the rows and stop at the first failure, which shows its
// message, puts the focus on the field and leaves the dialog open. Fields hidden for the kind are
// not tested, since the user could not correct them.
bool CDlgDiurnalCorrection::OnOK()
{
    // Returns false so that each check can refuse in a single return statement.
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    const DiurnalParams p = Params();
    // Finds the one picker that exists, to receive the focus when the choice of bases is refused.
    QWidget* baseField = m_base ? static_cast<QWidget*>(m_base)
                                : m_baseList ? static_cast<QWidget*>(m_baseList) : m_baseFile;
    if (p.bases.isEmpty())
        return refuse(m_kind == DiurnalKind::Multiple
                          ? Lang("Please check the base databases.", "请勾选基站数据库。")
                          : Lang("Please choose the base database.", "请选择基站数据库。"),
                      baseField);
    // The weighting by distance needs stations to weigh against each other; a single one would
    // always get the full weight.
    if (m_kind == DiurnalKind::Multiple && p.bases.size() < 2)
        return refuse(Lang("Please check two base databases or more.", "请勾选两个或更多基站数据库。"), baseField);
    // Receives the parsed dates only for the test; the values used are those already in `p`. A
    // date is demanded only when no date column is chosen.
    double date = 0;
    if (p.baseDate.isEmpty() && !ParseDiurnalDate(m_baseTypedDate->text(), date))
        return refuse(Lang("Please type the base date as yyyy-mm-dd.", "请按 年-月-日 输入基站日期。"),
                      m_baseTypedDate);
    if (p.baseTime.isEmpty())
        return refuse(Lang("Please choose the base time column.", "请选择基站时间列。"), m_baseTime);
    if (p.baseField.isEmpty())
        return refuse(Lang("Please choose the base field column.", "请选择基站场值列。"), m_baseField);
    const bool reduction = IsReductionKind(m_kind);
    const bool match = IsMatchKind(m_kind);
    if (!reduction && p.date.isEmpty() && !ParseDiurnalDate(m_typedDate->text(), date))
        return refuse(Lang("Please type the survey date as yyyy-mm-dd.", "请按 年-月-日 输入测量日期。"),
                      m_typedDate);
    if (!reduction && p.time.isEmpty())
        return refuse(Lang("Please choose the survey time column.", "请选择测量时间列。"), m_time);
    if (!reduction && !match && p.field.isEmpty())
        return refuse(Lang("Please choose the field column.", "请选择场值列。"), m_field);
    double v = 0;
    int window = 0;
    // The same range that RunDiurnalReduction demands, so a window accepted here is not refused
    // there. A text that does not parse ends the test before `window` is looked at.
    if (reduction && (!zr::ParseInt(m_window->text(), window) || window < 1 || window > 100001))
        return refuse(Lang("The median window must be 1 to 100001 readings.", "中值窗口必须为 1 到 100001 个读数。"),
                      m_window);
    // isfinite is needed beside v < 0, because neither NaN nor plus infinity is below 0. A
    // threshold of 0 is allowed.
    if (reduction && (!zr::ParseDouble(m_threshold->text(), v) || !std::isfinite(v) || v < 0))
        return refuse(Lang("The spike threshold must be a number not below 0.", "尖峰阈值必须是不小于0的数。"),
                      m_threshold);
    // Unlike the threshold, 0 is refused: the new times are multiples of the interval.
    if (reduction && (!zr::ParseDouble(m_interval->text(), v) || !std::isfinite(v) || v <= 0))
        return refuse(Lang("The interval must be a number above 0.", "采样间隔必须是大于0的数。"), m_interval);
    // Only an empty path is refused here; the file name, the extension and an existing file are
    // dealt with in RunDiurnalMatch.
    if (match && p.resultPath.isEmpty())
        return refuse(Lang("Please enter the file of the result database.", "请输入结果数据库的文件名。"), m_result);
    // With the base mean selected the text is greyed out and may hold anything, so it is tested
    // only for a typed datum.
    if (!reduction && !match && p.typedDatum && (!zr::ParseDouble(m_datum->text(), v) || !std::isfinite(v)))
        return refuse(Lang("The datum must be a number.", "基准值必须是数。"), m_datum);
    // Applies to every kind. 0 passes, as it stands for no limit on the gap.
    if (!zr::ParseDouble(m_tolerance->text(), v) || !std::isfinite(v) || v < 0)
        return refuse(Lang("The largest base gap must be a number not below 0.", "基站最大间隔必须是不小于0的数。"),
                      m_tolerance);
    // Written as a negated range, this refuses NaN and infinity too without isfinite: 2 and 10
    // pass, 0 and 10.5 do not.
    if (m_kind == DiurnalKind::Multiple && (!zr::ParseDouble(m_power->text(), v) || !(v > 0 && v <= 10)))
        return refuse(Lang("The distance power must be a number above 0 and at most 10.",
                           "距离幂次必须是大于0且不超过10的数。"),
                      m_power);
    if (!reduction && p.output.isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    // Closes through done() and not accept(), which leads back to this method and would never end.
    done(QDialog::Accepted);
    return true;
}
