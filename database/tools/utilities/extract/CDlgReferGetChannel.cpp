/*
 * Builds the dialog that copies columns of a reference database into the active one, and runs the
 * matcher that suits the inputs. A reference chosen from the open databases, by browsing or from
 * the remembered settings sets the folder and the shown name, which together form its path, and
 * refills the three combos that list its columns. The reference is opened afresh for each step and
 * not kept between them. OnOK checks the column pairs, picks a matcher by the number of pairs, the
 * number of columns and the key's type, and commits or cancels the run.
 */
#include "database/tools/utilities/extract/CDlgReferGetChannel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/CDlgChannelSelection.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "database/tools/utilities/extract/ZrReferMatch.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

namespace {

const QString kReferFamily = QStringLiteral("DatabaseTools");
const QString kReferTool = QStringLiteral("ReferGetChannel");

QString ReferNotFoundText()
{
    return Lang("The reference database was not found!", "没有找到参考数据库！");
}

QString ReferUnsupportedText()
{
    return Lang("File format not supported!", "不支持的文件格式！");
}

// A folder with its trailing separator.
QString ReferFolderOf(const QString& folder)
{
    // An empty folder stays empty: adding a slash would turn a bare file name into a path at the
    // root. "D:/data" becomes "D:/data/".
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Fills a reference-column combo: "(None)" (no column), then the channels.
void FillReferColumnCombo(QComboBox* combo, ZrDataBase* db)
{
    zrtool::FillColumnCombo(combo, db);
    // The entry is put in front after the channels are filled in, so they move down one place and
    // a combo index is not a column number. Columns are therefore read through
    // zrtool::CurrentColumn.
    combo->insertItem(0, Lang("(None)", "(无)"), -1);
}

} // namespace

CDlgReferGetChannel::CDlgReferGetChannel(ZrDataBase* db, CDlgGridView* view, CMainFrame* frame, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_frame(frame), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgReferGetChannel::build()
{
    setWindowTitle(Lang("Extract Data Column by Reference Column", "按参考列提取数据列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\"
                               "ExtractDataColumnsByReferenceColumn.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row and steps to the next. The row counter is captured by reference, so
    // the order of the calls is the order on screen; a non-null extra widget goes into the third
    // grid column.
    const auto addRow = [&](const QString& text, QWidget* field, int id, const QString& tip, QWidget* extra) {
        field->setToolTip(tip);
        SetControlId(field, id);
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    m_rawOne = new QComboBox(this);
    m_rawTwo = new QComboBox(this);
    m_reference = new QComboBox(this);
    m_reference->setEditable(true);
    m_newOne = new QComboBox(this);
    m_newTwo = new QComboBox(this);
    m_extract = new QComboBox(this);
    m_null = new QComboBox(this);
    m_method = new QComboBox(this);
    for (QComboBox* c : {m_rawOne, m_rawTwo, m_reference, m_newOne, m_newTwo, m_extract, m_null, m_method})
        c->setMinimumContentsLength(22);
    m_errorRange = new QLineEdit(this);
    auto* browse = new QPushButton(Lang("Browse", "浏览"), this);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Lang("Choose the reference database file", "选择参考数据库文件"));
    SetControlId(browse, 2093);
    m_listButton = new QPushButton(Lang("List", "列表"), this);
    m_listButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_listButton->setToolTip(Lang("Choose the columns to extract", "选择要提取的数据列"));
    SetControlId(m_listButton, 2254);

    addRow(Lang("Raw Reference Column One", "原参考列一"), m_rawOne, 2174,
           Lang("Column of the active database compared with New Reference Column One",
                "当前数据库中与新参考列一比较的数据列"),
           nullptr);
    addRow(Lang("Raw Reference Column Two", "原参考列二"), m_rawTwo, 2175,
           Lang("Second column of the active database to compare; (None): one pair only",
                "当前数据库中第二个比较列；(无)表示只用一对"),
           nullptr);
    addRow(Lang("Reference Database", "参考数据库"), m_reference, 2171,
           Lang("The database the columns are taken from", "提取数据列的来源数据库"), browse);
    addRow(Lang("New Reference Column One", "新参考列一"), m_newOne, 2173,
           Lang("Column of the reference database matching Raw Reference Column One",
                "参考数据库中与原参考列一对应的数据列"),
           nullptr);
    addRow(Lang("New Reference Column Two", "新参考列二"), m_newTwo, 2176,
           Lang("Column of the reference database matching Raw Reference Column Two",
                "参考数据库中与原参考列二对应的数据列"),
           nullptr);
    addRow(Lang("Extract Column", "提取列"), m_extract, 1373,
           Lang("The reference column copied over; \"List Selection\" uses the list",
                "要复制的参考数据列；“列表选择”使用列表"),
           m_listButton);
    addRow(Lang("Error Range", "误差范围"), m_errorRange, 2172,
           Lang("Largest difference of a nearest value (one numeric pair); empty: no limit",
                "最近值允许的最大差值（单个数值列对）；为空表示不限"),
           nullptr);
    addRow(Lang("Null Processing", "空值处理"), m_null, 1416,
           Lang("Fill the nulls left in numeric new columns by interpolation", "用插值填充新数值列中的空值"),
           nullptr);
    addRow(Lang("Interpolation Method", "插值方法"), m_method, 2255,
           Lang("How the nulls are filled", "空值的填充方法"), nullptr);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Extract the columns into the selected lines", "将数据列提取到选中测线"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without changes", "不做修改并关闭"));
    connect(browse, &QPushButton::clicked, this, &CDlgReferGetChannel::OnBrowse);
    connect(m_listButton, &QPushButton::clicked, this, &CDlgReferGetChannel::OnList);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);
    // Both start disabled because the return below, taken when there is no database or no current
    // line, skips the updateEnabling call at the end.
    m_listButton->setEnabled(false);
    m_method->setEnabled(false);

    if (!m_db || !m_db->GetCurLine())
        return;
    FillReferColumnCombo(m_rawOne, m_db);
    FillReferColumnCombo(m_rawTwo, m_db);
    m_rawOne->setCurrentIndex(-1);
    m_rawTwo->setCurrentIndex(-1);
    if (m_frame)
        for (zr::ZrChildFrame* f : m_frame->FramesUnderCategory(QStringLiteral("Database"))) {
            if (!m_frame->IsFrameVisible(f) || f->GetFilePath().isEmpty())
                continue;
            // The path list and the combo grow together: entry i of the combo is m_openPaths[i],
            // which OnReferenceSelected relies on. A frame skipped above must be missing from
            // both.
            m_openPaths << f->GetFilePath();
            m_reference->addItem(QFileInfo(f->GetFilePath()).fileName());
        }
    // Adding the first item to a combo selects it, so the choice and the edit text are cleared; no
    // reference is chosen until the user or the settings name one.
    m_reference->setCurrentIndex(-1);
    m_reference->setEditText(QString());
    // These entries are read by index, not by text, so "No" must stay 0 and "Yes" 1 in both
    // languages. The same holds for the two methods below.
    m_null->addItem(Lang("No", "否"));
    m_null->addItem(Lang("Yes", "是"));
    m_null->setCurrentIndex(0);
    m_folder = ReferFolderOf(ProcessTools::m_strProjectDir);
    m_method->addItem(QStringLiteral("Akima"));
    m_method->addItem(Lang("Cubic Spline", "三次样条"));
    m_method->setCurrentIndex(0);
    // Settings are restored over the defaults set above, and before the signals are connected, so
    // restoring does not set off the handlers. The updateEnabling call at the end then brings the
    // buttons in line with the restored state.
    loadSettings();
    // The activated signal comes from a user's choice and not from setCurrentIndex or setEditText,
    // so filling the combo in code does not open a database.
    connect(m_reference, qOverload<int>(&QComboBox::activated), this, &CDlgReferGetChannel::OnReferenceSelected);
    connect(m_null, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { updateEnabling(); });
    connect(m_extract, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { updateEnabling(); });
    updateEnabling();
}

void CDlgReferGetChannel::updateEnabling()
{
    m_method->setEnabled(m_null->currentIndex() > 0);
    // Entry 0 of a filled extract combo is the list selection that FillReferenceColumns asks for;
    // picking a single column turns the List button off.
    m_listButton->setEnabled(m_extract->count() > 0 && m_extract->currentIndex() == 0);
}

void CDlgReferGetChannel::loadSettings()
{
    const zrtool::ZrToolSettings settings(m_db, kReferFamily, kReferTool);
    // The spelling of these keys is part of the stored settings. It must stay the same here and in
    // saveSettings, or the remembered values are no longer found.
    settings.RestoreIndex(m_rawOne, QStringLiteral("OldRefernce1"));
    settings.RestoreIndex(m_rawTwo, QStringLiteral("OldRefernce2"));
    settings.RestoreIndex(m_null, QStringLiteral("Dummy"));
    // A stored index of -1 would leave the combo without a choice, which OnOK rejects, so it falls
    // back to "No".
    if (m_null->currentIndex() < 0)
        m_null->setCurrentIndex(0);
    settings.RestoreText(m_errorRange, QStringLiteral("ErrorRange"));
    const QString folder = settings.Read(QStringLiteral("DatabaseDir"));
    if (!folder.isEmpty())
        m_folder = ReferFolderOf(folder);
    const QString name = settings.Read(QStringLiteral("DatabaseName"));
    if (!name.isEmpty()) {
        m_fileName = name;
        m_reference->setEditText(name);
        // The remembered reference database fills its lists again, so that
        // the remembered reference and extract columns can be chosen.
        if (QFileInfo(ReferencePath()).isFile() && FillReferenceColumns(ReferencePath(), true)) {
            settings.RestoreIndex(m_newOne, QStringLiteral("NewRefernce1"));
            settings.RestoreIndex(m_newTwo, QStringLiteral("NewRefernce2"));
            settings.RestoreIndex(m_extract, QStringLiteral("Channel"));
        }
    }
}

void CDlgReferGetChannel::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, kReferFamily, kReferTool);
    // Combo positions are stored, not column numbers or names; in the four reference-column combos
    // position 0 is "(None)". Restoring therefore needs lists filled in the same way.
    settings.WriteIndex(QStringLiteral("OldRefernce1"), m_rawOne->currentIndex());
    settings.WriteIndex(QStringLiteral("OldRefernce2"), m_rawTwo->currentIndex());
    settings.WriteIndex(QStringLiteral("NewRefernce1"), m_newOne->currentIndex());
    settings.WriteIndex(QStringLiteral("NewRefernce2"), m_newTwo->currentIndex());
    settings.WriteIndex(QStringLiteral("Channel"), m_extract->currentIndex());
    settings.WriteIndex(QStringLiteral("Dummy"), m_null->currentIndex());
    settings.Write(QStringLiteral("ErrorRange"), m_errorRange->text());
    settings.Write(QStringLiteral("DatabaseDir"), m_folder);
    settings.Write(QStringLiteral("DatabaseName"), m_reference->currentText());
    settings.Save();
}

QString CDlgReferGetChannel::ReferencePath() const
{
    const QString name = m_reference->currentText().trimmed();
    if (name.isEmpty())
        return QString();
    // An absolute path typed by the user is taken as it stands. Otherwise the folder, which ends
    // in a separator thanks to ReferFolderOf, is put in front: "D:/data/" and "ref.zdb" give
    // "D:/data/ref.zdb".
    return QFileInfo(name).isAbsolute() ? name : m_folder + name;
}

bool CDlgReferGetChannel::FillReferenceColumns(const QString& path, bool quiet)
{
    // Cleared before the database is opened, so a failure cannot leave columns of the previous
    // reference on offer.
    m_newOne->clear();
    m_newTwo->clear();
    m_extract->clear();
    // Held for this call only: a database read from its file is dropped on return, and the combos
    // keep just their entries. OnList and OnOK open the path again for themselves.
    zrtool::ZrSecondDatabase reference;
    if (!reference.Open(m_frame, path)) {
        if (!quiet)
            zrtool::ToolMessage(ReferUnsupportedText(), this);
        updateEnabling();
        return false;
    }
    ZrDataBase* db = reference.Get();
    // A database without a current line has no columns to list. The combos stay empty, yet the
    // call succeeds because the file could be read.
    if (db->GetCurLine()) {
        zrtool::ColumnComboOptions withList;
        withList.listSelection = true;
        zrtool::FillColumnCombo(m_extract, db, withList);
        // Extraction starts on the list selection, while the two reference columns start without a
        // choice so that the user has to pick them.
        m_extract->setCurrentIndex(0);
        FillReferColumnCombo(m_newOne, db);
        FillReferColumnCombo(m_newTwo, db);
        m_newOne->setCurrentIndex(-1);
        m_newTwo->setCurrentIndex(-1);
    }
    updateEnabling();
    return true;
}

void CDlgReferGetChannel::OnReferenceSelected(int index)
{
    // The combo is editable, and text entered by hand can be added as an item behind the open
    // databases. Such an index has no entry in m_openPaths and is ignored.
    if (index < 0 || index >= m_openPaths.size())
        return;
    const QFileInfo info(m_openPaths[index]);
    m_fileName = info.fileName();
    m_folder = ReferFolderOf(info.absolutePath());
    m_reference->setEditText(m_fileName);
    FillReferenceColumns(m_openPaths[index]);
}

void CDlgReferGetChannel::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(Lang("Specify Database", "指定数据库"),
                                                             m_folder + m_fileName,
                                                             QStringLiteral("Database (*.zdb)"), this);
    // A cancelled file picker returns an empty name; folder, name and column lists then stay as
    // they were.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    m_fileName = info.fileName();
    m_folder = ReferFolderOf(info.absolutePath());
    m_reference->setEditText(m_fileName);
    FillReferenceColumns(chosen);
}

void CDlgReferGetChannel::OnList()
{
    const QString path = ReferencePath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        zrtool::ToolMessage(ReferNotFoundText(), this);
        return;
    }
    zrtool::ZrSecondDatabase reference;
    if (!reference.Open(m_frame, path)) {
        zrtool::ToolMessage(ReferUnsupportedText(), this);
        return;
    }
    // The picker works on the database held by `reference`, which is declared first and so is
    // destroyed after it.
    CDlgChannelSelection picker(reference.Get(), this);
    picker.m_arChannels = m_extractList;
    picker.m_vecChannels = m_extractList;
    picker.Populate();
    // Only OK replaces the remembered list; a cancelled picker leaves the earlier choice in place.
    if (zr::ZrModalDialog::Run(picker) == QDialog::Accepted)
        m_extractList = picker.m_vecChannels;
}

void CDlgReferGetChannel::accept()
{
    // The base accept is not called, since it would close the dialog even after a failed check.
    // OnOK closes it through done once the run is over.
    OnOK();
}

bool CDlgReferGetChannel::OnOK()
{
    m_cancelled = false;
    ClearCheckSet();
    AddCheckComboBox(m_newOne, kTextNotEmpty, true);
    AddCheckComboBox(m_extract, kTextNotEmpty, true);
    AddCheckComboBox(m_null, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;
    const QString path = ReferencePath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        zrtool::ToolMessage(ReferNotFoundText(), this);
        return false;
    }
    zrtool::ZrSecondDatabase reference;
    if (!reference.Open(m_frame, path)) {
        zrtool::ToolMessage(ReferUnsupportedText(), this);
        return false;
    }
    // Columns a and b form the first pair, c and d the second. A new column is asked for only when
    // its raw column is set: with Raw One on "(None)", b stays -1 whatever New One shows, and the
    // pair drops out.
    const int a = zrtool::CurrentColumn(m_rawOne);
    int b = -1, d = -1;
    if (a >= 0) {
        b = zrtool::CurrentColumn(m_newOne);
        if (b < 0) {
            zrtool::ToolMessage(Lang("The new reference column 1 is not selected", "未选择新参考列 1"), this);
            return false;
        }
    }
    const int c = zrtool::CurrentColumn(m_rawTwo);
    if (c >= 0) {
        d = zrtool::CurrentColumn(m_newTwo);
        if (d < 0) {
            zrtool::ToolMessage(Lang("The new reference column 2 is not selected", "未选择新参考列 2"), this);
            return false;
        }
    }
    if (a < 0 && c < 0) {
        zrtool::ToolMessage(Lang("Please select at least one set of reference columns ", "请至少选择一组参考列 "), this);
        return false;
    }
    std::vector<int> extract = m_extractList;
    if (!zrtool::IsListSelection(m_extract))
        extract = {zrtool::CurrentColumn(m_extract)};
    // Columns the reference database no longer holds are dropped.
    ZrDataBase* ref = reference.Get();
    // Without a current line the count is 0, so the filter below empties the list and the tool
    // stops at the message.
    const int refColumns = ref->GetCurLine() ? ref->GetCurLine()->GetChannelCount() : 0;
    // The list may stem from a reference chosen earlier. With 5 columns in the present one, {1, 4,
    // 7} becomes {1, 4}.
    std::erase_if(extract, [refColumns](int column) { return column < 0 || column >= refColumns; });
    if (extract.empty()) {
        zrtool::ToolMessage(Lang("The extracted column is not selected ", "未选择提取列 "), this);
        return false;
    }
    zrextract::ZrReferOptions options;
    options.nullProcessing = m_null->currentIndex() == 1 ? 1 : 0;
    options.interpolation = m_method->currentIndex() == 1 ? 1 : 0;
    const QString rangeText = m_errorRange->text().trimmed();
    // The null value stands for "no limit" and is recognised as such by
    // ZrNearestValueIndex::Build. An entered 0 is a real limit that lets through exact hits only.
    options.errorRange = rangeText.isEmpty() ? 4294967295.0 : rangeText.toDouble();

    // The checks that can keep the dialog open are behind us; from here on each path ends in done.
    hide();
    // The run starts after the checks, so a rejected input does not touch the active database.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Extract data columns by reference column...", "按参考列提取数据列..."), 500);
    stepper.Step(0, 100);
    zrextract::ZrReferStatus status;
    // Both pairs missing was ruled out above, so unequal here means exactly one pair.
    const bool onePair = (a >= 0) != (c >= 0);
    if (onePair && extract.size() == 1) {
        // Either row may hold the single pair. With a = -1, c = 4 and d = 2 the raw column is 4
        // and the new column 2.
        const int raw = a >= 0 ? a : c;
        const int newColumn = a >= 0 ? b : d;
        ZrChannel* rawChannel = m_db->GetCurLine() ? m_db->GetCurLine()->GetChannel(raw) : nullptr;
        // A text key needs equal texts, a numeric one takes the nearest value. A raw channel that
        // cannot be reached is treated as numeric.
        if (rawChannel && rawChannel->GetChannelDataStyle() != 0)
            status = zrextract::ExtractByTextKey(*m_db, *ref, raw, newColumn, extract[0], options, &stepper);
        else
            status = zrextract::ExtractByNearestValue(*m_db, *ref, raw, newColumn, extract[0], options, &stepper);
    } else {
        // Two pairs or several columns need exact agreement, and the error range plays no part.
        status = zrextract::ExtractByExactMatch(*m_db, *ref, a, b, c, d, extract, options, &stepper);
    }
    stepper.End();
    // NoReferenceLine is returned before a matcher adds a column, so there is nothing to take
    // back. The other outcomes may leave new or half-filled columns behind, which Cancel removes.
    if (status == zrextract::ZrReferStatus::Done || status == zrextract::ZrReferStatus::NoReferenceLine) {
        run.Commit();
    } else {
        run.Cancel();
        // The dialog closes with Accepted even after a cancel, so this flag is how a caller tells
        // the two apart.
        m_cancelled = status == zrextract::ZrReferStatus::Cancelled;
        if (status == zrextract::ZrReferStatus::InvalidReference)
            zrtool::ToolMessage(Lang("The reference column data is invalid!", "参考列数据无效！"), this);
    }
    // A temporary reference is deleted here; `ref` must not be used below this line.
    reference.Close();
    zrtool::RefreshAfterTool(m_view, m_db);
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
