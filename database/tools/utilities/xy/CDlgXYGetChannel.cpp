/*
 * Lets the user copy a column of a reference database into the current one by matching
 * coordinates. Choosing a reference, from the list or by browsing, opens it briefly to fill the
 * three column boxes. OK checks the inputs, works out the reference path, opens it again and runs
 * the extraction on a worker while the dialog is hidden. The folder, the file name and the list of
 * open paths are shared by these steps and must stay in agreement.
 */
#include "database/tools/utilities/xy/CDlgXYGetChannel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

#include "app/CMainFrame.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "database/tools/utilities/xy/ZrXyExtract.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

namespace {

QString XyUnsupportedText()
{
    return Lang("File format not supported!", "文件格式不支持！");
}

QComboBox* XyCombo(QWidget* parent, const QString& name, int id, const QString& tip)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumContentsLength(18);
    c->setToolTip(tip);
    CZoralDialogEx::SetControlId(c, id);
    return c;
}

} // namespace

CDlgXYGetChannel::CDlgXYGetChannel(ZrDataBase* db, CMainFrame* frame, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_frame(frame)
{
    setWindowTitle(Lang("Extract Data Column by Coordinate Column", "按坐标列提取数据列"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\ExtractDataColumnsByCoordinate.htm"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each call fills the next grid row, so the order of the calls is the order on screen. The
    // third grid column is used only when an extra widget is given.
    auto addRow = [&](const QString& text, QWidget* w, QWidget* extra = nullptr) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    m_reference = XyCombo(this, QStringLiteral("ReferenceDatabase"), 2171,
                          Lang("The database whose column is extracted (a file name in the folder, or an open database)",
                               "提取其数据列的数据库（文件夹中的文件名，或已打开的数据库）"));
    m_reference->setEditable(true);
    auto* browse = new QPushButton(Lang("Browse", "浏览"), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Lang("Choose the reference database file", "选择参考数据库文件"));
    SetControlId(browse, 2093);
    addRow(Lang("Reference Database", "参考数据库"), m_reference, browse);
    m_x = XyCombo(this, QStringLiteral("XColumn"), 2031, Lang("X coordinate column of the reference", "参考数据库的X坐标列"));
    addRow(Lang("X Column", "X列"), m_x);
    m_y = XyCombo(this, QStringLiteral("YColumn"), 2053, Lang("Y coordinate column of the reference", "参考数据库的Y坐标列"));
    addRow(Lang("Y Column", "Y列"), m_y);
    m_value = XyCombo(this, QStringLiteral("ExtractColumn"), 1373,
                      Lang("The reference column copied into the new column", "复制到新列的参考数据列"));
    addRow(Lang("Extract Column", "提取列"), m_value);
    m_range = new QLineEdit(this);
    m_range->setObjectName(QStringLiteral("SearchRange"));
    m_range->setToolTip(Lang("Largest distance to a reference point; empty: any distance",
                             "到参考点的最大距离；为空：不限距离"));
    SetControlId(m_range, 2172);
    addRow(Lang("Search Range", "搜索范围"), m_range);
    m_null = XyCombo(this, QStringLiteral("NullProcessing"), 1416,
                     Lang("Fill the null values left along each line by interpolation", "沿测线插值填充剩余的空值"));
    // The order matters: index 1 is "Yes" in OnNullChanged, and the index itself is handed to the
    // extraction and stored in the settings.
    m_null->addItems({Lang("No", "否"), Lang("Yes", "是")});
    addRow(Lang("Null Processing", "空值处理"), m_null);
    m_method = XyCombo(this, QStringLiteral("InterpolationMethod"), 2255,
                       Lang("Interpolation used to fill the null values", "填充空值所用的插值方法"));
    m_method->addItems({Lang("Akima", "Akima"), Lang("Cubic Spline", "三次样条")});
    addRow(Lang("Interpolation Method", "插值方法"), m_method);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Add the column and fill it", "添加数据列并填充"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without changes", "不做更改并关闭"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // The open databases, their paths kept in the same order; none chosen.
    if (m_frame) {
        std::vector<ZrDataBase*> open;
        m_frame->GetOpenDatabases(open);
        for (ZrDataBase* d : open) {
            // A null entry is left out of both the box and m_paths. Skipping it in only one would
            // shift every later path against its name.
            if (!d)
                continue;
            m_reference->addItem(d->GetDbName());
            m_paths << d->GetDbPath();
        }
    }
    m_reference->setCurrentIndex(-1);
    // The folder is kept either empty or with a trailing slash, because a file name is appended to
    // it directly. A folder stored in the settings replaces the project folder below.
    m_folder = ProcessTools::m_strProjectDir.isEmpty() ? QString() : zr::WithTrailingSlash(ProcessTools::m_strProjectDir);
    m_null->setCurrentIndex(0);
    m_method->setCurrentIndex(0);
    if (m_db) {
        const zrtool::ZrToolSettings settings(m_db, QStringLiteral("DatabaseTools"), QStringLiteral("XYGetChannel"));
        settings.RestoreIndex(m_null, QStringLiteral("Dummy"));
        settings.RestoreText(m_range, QStringLiteral("ErrorRange"));
        const QString dir = settings.Read(QStringLiteral("DatabaseDir"));
        if (!dir.isEmpty())
            m_folder = zr::WithTrailingSlash(dir);
        // The stored name only gives the browse dialog its starting file; the reference box itself
        // stays unselected.
        const QString name = settings.Read(QStringLiteral("DatabaseName"));
        if (!name.isEmpty())
            m_name = name;
    }
    // Called by hand because the signal is connected only afterwards, so the restored null setting
    // would not yet enable or disable the method box.
    OnNullChanged();
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not open a database.
    connect(m_reference, qOverload<int>(&QComboBox::activated), this, &CDlgXYGetChannel::OnReferencePicked);
    connect(browse, &QPushButton::clicked, this, &CDlgXYGetChannel::OnBrowse);
    connect(m_null, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDlgXYGetChannel::OnNullChanged);
}

void CDlgXYGetChannel::OnNullChanged()
{
    m_method->setEnabled(m_null->currentIndex() == 1);
}

// The boxes are emptied before the open, so a reference that fails to open leaves no columns of
// the previous one behind. The empty boxes then stop OnOK at its checks. The database is held only
// for this call.
bool CDlgXYGetChannel::FillColumns(const QString& path)
{
    m_x->clear();
    m_y->clear();
    m_value->clear();
    zrtool::ZrSecondDatabase second;
    if (!second.Open(m_frame, path)) {
        zrtool::ToolMessage(XyUnsupportedText(), this);
        return false;
    }
    ZrDataBase* ref = second.Get();
    zrtool::FillColumnCombo(m_x, ref);
    zrtool::FillColumnCombo(m_y, ref);
    zrtool::FillColumnCombo(m_value, ref);
    // X and Y are cleared before the preselection, so a column that is not recognised stays
    // unchosen and the user has to pick it.
    m_x->setCurrentIndex(-1);
    m_y->setCurrentIndex(-1);
    zrtool::PreselectX(m_x, ref);
    zrtool::PreselectY(m_y, ref);
    return true;
}

void CDlgXYGetChannel::OnReferencePicked(int index)
{
    // The box is editable, and Qt can append typed text to the list as a new entry. Such an entry
    // has an index past m_paths and no known path, so it is ignored.
    if (index < 0 || index >= m_paths.size())
        return;
    const QFileInfo info(m_paths[index]);
    m_name = info.fileName();
    m_folder = zr::WithTrailingSlash(info.absolutePath());
    FillColumns(m_paths[index]);
}

void CDlgXYGetChannel::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(Lang("Specify Database", "指定数据库"), m_folder + m_name,
                                                             QStringLiteral("Database (*.zdb)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    m_name = info.fileName();
    m_folder = zr::WithTrailingSlash(info.absolutePath());
    // The edit text is set without adding a list entry, so the box and m_paths keep the same
    // order.
    m_reference->setEditText(m_name);
    FillColumns(chosen);
}

void CDlgXYGetChannel::SaveInputs()
{
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("DatabaseTools"), QStringLiteral("XYGetChannel"));
    settings.WriteIndex(QStringLiteral("XChannel"), m_x->currentIndex());
    settings.WriteIndex(QStringLiteral("YChannel"), m_y->currentIndex());
    settings.WriteIndex(QStringLiteral("Channel"), m_value->currentIndex());
    settings.WriteIndex(QStringLiteral("Dummy"), m_null->currentIndex());
    settings.Write(QStringLiteral("ErrorRange"), m_range->text());
    settings.Write(QStringLiteral("DatabaseDir"), m_folder);
    settings.Write(QStringLiteral("DatabaseName"), m_reference->currentText().trimmed());
    settings.Save();
}

// Returns false with the dialog still open when a check fails. Once the worker has been started
// the dialog always closes as accepted, even if the run was cancelled or failed; m_output then
// tells the difference.
bool CDlgXYGetChannel::OnOK()
{
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_reference, kTextNotEmpty, true, Lang("Reference Database", "参考数据库"));
    AddCheckComboBox(m_x, kTextNotEmpty, true, Lang("X Column", "X列"));
    AddCheckComboBox(m_y, kTextNotEmpty, true, Lang("Y Column", "Y列"));
    AddCheckComboBox(m_value, kTextNotEmpty, true, Lang("Extract Column", "提取列"));
    AddCheckComboBox(m_null, kTextNotEmpty, true, Lang("Null Processing", "空值处理"));
    if (!CheckControlSet())
        return false;
    const QString name = m_reference->currentText().trimmed();
    // A name picked from the list stands for the open database's path.
    const int picked = m_reference->findText(name);
    // The listed path is used only when both its file name and its folder agree with the current
    // choice. With D:/a/survey.zdb open and D:/b/survey.zdb browsed to, the name is found in the
    // list but the folder differs, so the path becomes D:/b/survey.zdb. The same holds for two
    // open databases of one name, since findText returns only the first.
    const QString path = picked >= 0 && picked < m_paths.size() && QFileInfo(m_paths[picked]).fileName() == name
                             && m_folder == zr::WithTrailingSlash(QFileInfo(m_paths[picked]).absolutePath())
                         ? m_paths[picked]
                         : m_folder + name;
    zrtool::ZrSecondDatabase second;
    const bool open = second.Open(m_frame, path);
    // Existence is asked only after the open has failed, to tell a missing file from one that
    // cannot be read as a database.
    if (!open && !QFileInfo::exists(path)) {
        zrtool::ToolMessage(Lang("The reference database was not found!", "未找到参考数据库！"), this);
        return false;
    }
    if (!open) {
        zrtool::ToolMessage(XyUnsupportedText(), this);
        return false;
    }
    zrtool::ZrXyExtractParams params;
    const QString rangeText = m_range->text().trimmed();
    // An empty field leaves the range at the default of the parameters, while an entry such as -5
    // is refused.
    if (!rangeText.isEmpty()) {
        params.range = std::atof(rangeText.toLatin1().constData());
        if (params.range < 0) {
            zrtool::ToolMessage(Lang("The search range cannot be a negative number!", "搜索范围不能为负数！"), this);
            return false;
        }
    }
    params.xColumn = zrtool::CurrentColumn(m_x);
    params.yColumn = zrtool::CurrentColumn(m_y);
    params.valueColumn = zrtool::CurrentColumn(m_value);
    params.nullProcessing = m_null->currentIndex();
    params.interpolation = m_method->currentIndex();

    ZrDataBase* ref = second.Get();
    int out = -1;
    zrtool::ZrWorkerOptions options;
    // The dialog is about to be hidden, so its own parent is given to the worker run in its place.
    options.parent = parentWidget();
    options.busyKey = m_busyKey;
    options.onPoll = m_poll;
    hide();
    const auto result = zrtool::RunOnWorker(
        *m_db,
        [&](ZrDataBase& db) {
            // The lambda works on ref, params and out by reference. They are locals of this
            // method, and `second` must stay open until RunOnWorker has returned.
            out = zrtool::ExtractByCoordinates(db, *ref, params,
                                               [&db](long long done, long long total) {
                                                   return zrtool::WorkerStep(db, done, total);
                                               });
        },
        options);
    // A column index counts only when the run completed; a cancelled or failed run gives -1 even
    // if `out` was already set.
    m_output = result == zrtool::ZrWorkerResult::Completed && out >= 0 ? out : -1;
    second.Close();
    // The inputs are written to the settings of m_db only after the worker has finished with that
    // database, and also when the run gave no column.
    SaveInputs();
    done(QDialog::Accepted);
    return true;
}
