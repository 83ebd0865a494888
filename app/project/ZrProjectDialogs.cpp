/*
 * Implements the three project dialogs: one asks for a new project's file and details, one shows
 * the details of the open project read-only, and one lets the user choose, per document, between
 * the saved file and an unsaved copy. None of them creates, writes or opens a project; they check
 * and collect input, and the caller reads the result once the dialog was accepted. The new-project
 * and information dialogs share the row helper and the control ids of their common fields. The
 * file list works on its own copy of the entries, so cancelling leaves the caller's list
 * unchanged.
 */
#include "app/project/ZrProjectDialogs.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "libs/dialogex/CZrListCtrl.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

QString Tr(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The help of these dialogs has no topic of its own: its home page.
const char* const kProjectHelp = "help\\Zoral Help.chm::";

// The widgets belong to `parent`, so the returned pointer must not be deleted. The buddy link lets
// a label's shortcut key move the focus to its field.
QLineEdit* AddRow(QFormLayout* form, const QString& label, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    auto* text = new QLabel(label, parent);
    text->setBuddy(edit);
    form->addRow(text, edit);
    return edit;
}

// Looks for a forward slash only, so native separators have to be converted first. An empty folder
// stays empty, since a lone slash would turn it into the root.
QString WithSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

// ---- New Project -----------------------------------------------------------

CDlgProjectNew::CDlgProjectNew(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("New Project", "新建项目"));
    SetHelpPath(QString::fromLatin1(kProjectHelp));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name = new QLineEdit(this);
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    browse->setToolTip(Tr("Choose the folder and file of the new project", "选择新项目的文件夹和文件"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(browse);
    auto* nameLabel = new QLabel(Tr("Project Name", "项目名称"), this);
    nameLabel->setBuddy(m_name);
    form->addRow(nameLabel, nameRow);
    m_group = AddRow(form, Tr("Project Group", "项目组"), this);
    m_handler = AddRow(form, Tr("Project Handler", "项目负责人"), this);
    m_remark = AddRow(form, Tr("Remark", "备注"), this);
    SetControlId(m_name, 2597);
    SetControlId(m_group, 2598);
    SetControlId(m_handler, 2600);
    SetControlId(m_remark, 2601);
    SetControlId(browse, 1511);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK", "确定"));
    buttons->button(QDialogButtonBox::Ok)->setToolTip(Tr("Create the project", "创建项目"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel", "取消"));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(Tr("Close without creating a project", "不创建项目并关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_name->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);

    connect(browse, &QPushButton::clicked, this, &CDlgProjectNew::OnBrowse);
    // OK runs the checks instead of accepting directly; the dialog closes only when OnOK reaches
    // accept().
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Starts in the folder of the open project, or in the home folder when there is none.
    const QString projectDir = ProcessTools::m_strProjectDir;
    SetFolder(projectDir.isEmpty() ? QDir::homePath() : projectDir);
}

// Keeps `m_folder` in one form, forward slashes with one at the end, so that a file name can be
// appended directly; the path comparisons in OnOK depend on this. On Windows "C:\work" becomes
// "C:/work/".
void CDlgProjectNew::SetFolder(const QString& folder)
{
    m_folder = WithSlash(QDir::fromNativeSeparators(folder));
}

void CDlgProjectNew::OnBrowse()
{
    // The picker asks before choosing a file that exists.
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(
        Tr("New Project", "新建项目"), m_folder + m_name->text(), Tr("Zoral Project (*.zr)", "项目文件 (*.zr)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    m_name->setText(info.fileName());
    SetFolder(info.absolutePath());
    bool badChars = false;
    // Remembers the path the picker has already asked about, in the same form OnOK builds, so the
    // user is not asked twice. If the name is edited afterwards the two paths differ and OnOK asks
    // again. SetFolder must have run before this line.
    m_browsedPath = m_folder + NormalisedName(info.fileName(), badChars);
}

// Adds ".zr" unless the name ends in it in either case: "plan" gives "plan.zr", "plan.v2" gives
// "plan.v2.zr", and "plan.ZR" stays. Returns an empty string when nothing stands before the
// extension. Forbidden characters are reported through `badChars` and left in the name, so the
// caller has to test both results.
QString CDlgProjectNew::NormalisedName(const QString& typed, bool& badChars)
{
    QString name = typed;
    if (!name.endsWith(QLatin1String(".zr"), Qt::CaseInsensitive))
        name += QStringLiteral(".zr");
    static const QString kBad = QStringLiteral("\\/:*?\"<>|");
    badChars = std::any_of(name.begin(), name.end(), [](QChar c) { return kBad.contains(c); });
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Empty input has become ".zr" by now, with its last dot at 0, and so counts as no name.
    if (dot <= 0)
        return QString();
    return name;
}

// Runs the checks from the cheapest to the one that asks a question. Each failure returns false
// with the dialog still open and the input kept; the path and parameters are set only after all
// checks have passed.
bool CDlgProjectNew::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true, Tr("Project Name", "项目名称"));
    if (!CheckControlSet())
        return false;

    bool badChars = false;
    const QString name = NormalisedName(m_name->text(), badChars);
    // Catches a typed ".zr", which passes the check for an empty field but names no file.
    if (name.isEmpty()) {
        zr::ZrMessageBox::Warning(Tr("Please enter  file name!", "请输入文件名！"), QString(), this);
        m_name->setFocus();
        return false;
    }
    if (badChars) {
        zr::ZrMessageBox::Warning(Tr("File name cannot contains any of the following characters:\\ / : * ? < > |",
                                     "文件名不能包含下列任何字符：\\ / : * ? < > |"),
                                  QString(), this);
        m_name->setFocus();
        return false;
    }
    // Slashes and backslashes were refused above, so the typed name cannot lead out of `m_folder`.
    const QString path = m_folder + name;
    // The open project's own file cannot be chosen, because creating a project empties the file it
    // is given.
    if (!ProcessTools::m_strProjectName.isEmpty() && ProcessTools::m_strProjectDir + ProcessTools::m_strProjectName == path) {
        zr::ZrMessageBox::Info(Tr("The project has been opened!", "该项目已打开！"), QString(), this);
        return false;
    }
    // A typed name that hits an existing file would be emptied by the new
    // project; the picker has asked already, a typed name has not.
    if (path != m_browsedPath && QFileInfo::exists(path)
        && !zr::ZrMessageBox::AskYesNo(Tr("%1 already exists.\nDo you want to replace it?", "%1 已存在。\n要替换它吗？")
                                           .arg(QDir::toNativeSeparators(path)),
                                       Tr("New Project", "新建项目"), this)) {
        return false;
    }
    m_path = path;
    // Local time on the 24-hour clock, stored as plain text; the information dialog shows the
    // string as it is.
    m_params.createDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    // The group field is stored as `company`, and the information dialog reads it back from there.
    m_params.company = m_group->text();
    m_params.handler = m_handler->text();
    m_params.notes = m_remark->text();
    accept();
    return true;
}

// ---- Project Information ---------------------------------------------------

CDlgProjectParam::CDlgProjectParam(const QString& projectPath, const zr::ZrProjectParams& params, QWidget* parent)
    : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Project Information", "项目信息"));
    SetHelpPath(QString::fromLatin1(kProjectHelp));
    const QString path = QDir::fromNativeSeparators(projectPath);
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole string as the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The row order is also the order of `m_edits`, and so of the texts ShownTexts returns. The
    // directory row shows the full path, file name included.
    const struct {
        const char* english;
        const char* chinese;
        int id;
        QString text;
    } rows[] = {
        {"Project Name", "项目名称", 2597, name},
        {"Project Directory", "项目目录", 2599, QDir::toNativeSeparators(path)},
        {"Creation Date", "创建日期", 2602, params.createDate},
        {"Project Group", "项目组", 2598, params.company},
        {"Project Handler", "项目负责人", 2600, params.handler},
        {"Remark", "备注", 2601, params.notes},
    };
    int widest = 0;
    for (const auto& row : rows) {
        QLineEdit* edit = AddRow(form, Tr(row.english, row.chinese), this);
        edit->setReadOnly(true);
        edit->setText(row.text);
        // Shows a long text from its beginning; setText leaves the cursor at the end.
        edit->setCursorPosition(0);
        SetControlId(edit, row.id);
        widest = std::max(widest, fontMetrics().horizontalAdvance(row.text));
        m_edits.push_back(edit);
    }
    const int minimum = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22;
    const int maximum = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 60;
    // Fits the longest text plus 16 pixels, within 22 to 60 widths of "M". With an "M" of 10
    // pixels the limits are 220 and 600: a text of 300 gives 316, one of 100 gives 220, one of 700
    // gives 600. Setting it on the first field is enough to widen the column they share.
    m_edits.front()->setMinimumWidth(std::clamp(widest + 16, minimum, maximum));

    auto* buttons = new QDialogButtonBox(this);
    // The reject role makes the button emit rejected(), which is connected to the dialog's
    // reject() below.
    QPushButton* close = buttons->addButton(Tr("Close", "关闭"), QDialogButtonBox::RejectRole);
    close->setToolTip(Tr("Close this window", "关闭此窗口"));
    close->setDefault(true);
    SetControlId(close, 1);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QStringList CDlgProjectParam::ShownTexts() const
{
    QStringList out;
    for (const QLineEdit* e : m_edits)
        out << e->text();
    return out;
}

// ---- Open File Management --------------------------------------------------

CDlgOpenFileManage::CDlgOpenFileManage(const std::vector<ZrFileParam>& list, QWidget* parent)
    : CZoralDialogEx(parent), m_list(list)
{
    setWindowTitle(Tr("Open File Management", "打开文件管理"));
    m_listCtrl = new CZrListCtrl(this);
    SetControlId(m_listCtrl, 1628);
    m_listCtrl->InsertColumn(0, Tr("Read Type", "读取类型"), Qt::AlignCenter, 130);
    m_listCtrl->InsertColumn(1, Tr("File Type", "文件类型"), Qt::AlignCenter, 100);
    m_listCtrl->InsertColumn(2, Tr("File Path", "文件路径"), Qt::AlignLeft, 360);
    m_listCtrl->EnableToolTips(true);
    m_listCtrl->setMinimumSize(600, 260);

    // Each row ties a button to the member function it calls; the loop below connects them, so
    // another choice needs only another row.
    const struct {
        const char* english;
        const char* chinese;
        const char* tipEnglish;
        const char* tipChinese;
        int id;
        void (CDlgOpenFileManage::*slot)();
    } buttons[] = {
        {"Read Raw File", "读原始文件", "Open the selected document from its saved file",
         "从已保存的文件打开所选文档", 1592, &CDlgOpenFileManage::OnReadRawFile},
        {"Read Unsaved File", "读未保存文件", "Open the selected document with its unsaved changes",
         "打开所选文档及其未保存的修改", 2280, &CDlgOpenFileManage::OnReadUnsavedFile},
        {"All Read Raw Files", "全部读原始文件", "Open every document from its saved file",
         "从已保存的文件打开所有文档", 2281, &CDlgOpenFileManage::OnAllReadRaw},
        {"All Read Unsaved Files", "全部读未保存文件", "Open every document that has unsaved changes with them",
         "打开所有有未保存修改的文档及其修改", 2282, &CDlgOpenFileManage::OnAllReadUnsaved},
    };
    auto* column = new QVBoxLayout;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(Tr(b.english, b.chinese), this);
        button->setToolTip(Tr(b.tipEnglish, b.tipChinese));
        // Push buttons in a dialog are auto-default, so Enter would press whichever has the focus;
        // switching that off leaves Enter to "Open File".
        button->setAutoDefault(false);
        SetControlId(button, b.id);
        connect(button, &QPushButton::clicked, this, b.slot);
        column->addWidget(button);
    }
    column->addStretch(1);
    auto* open = new QPushButton(Tr("Open File", "打开文件"), this);
    open->setToolTip(Tr("Open the project's documents as listed", "按列表打开项目的文档"));
    open->setDefault(true);
    SetControlId(open, 1);
    // Only accepts: the caller takes the list from List() and opens the documents itself.
    connect(open, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(open);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_listCtrl, 1);
    layout->addLayout(column);
    // The row in the signal is ignored; OnToggle works on the selected row, like the buttons.
    connect(m_listCtrl, &CZrListCtrl::rowDoubleClicked, this, [this](int) { OnToggle(); });

    // Records which documents came with an unsaved copy, index for index with `m_list`. The status
    // cannot tell this later, because choosing the saved file overwrites it. Must be filled before
    // FillList, whose row texts read it, and neither vector may be reordered alone.
    m_hasCopy.reserve(m_list.size());
    for (const ZrFileParam& e : m_list)
        m_hasCopy.push_back(e.status == zr::kProjectOpenCopy ? 1 : 0);
    FillList();
}

// Other types, such as chart parameters, give an empty text; FillList does not list those.
QString CDlgOpenFileManage::FileTypeText(int type)
{
    switch (type) {
    case zr::kProjectDatabase:
        return Tr("Database", "数据库");
    case zr::kProjectGrid:
        return Tr("Grid", "网格");
    case zr::kProjectMap:
        return Tr("Map", "图");
    case zr::kProjectScene3D:
        return Tr("3D Map", "三维图");
    case zr::kProjectSection:
        return Tr("Section Map", "剖面图");
    case zr::kProjectIntegrated:
        return Tr("Integrated Map", "综合图");
    case zr::kProjectGeoModel:
        return Tr("Geological Model", "地质模型");
    default:
        return QString();
    }
}

// Takes an index into `m_list`, not a row number. The asterisks around "read raw file" mark a
// document whose unsaved copy is being passed over; without them there is no copy to choose.
QString CDlgOpenFileManage::ReadTypeText(int entry) const
{
    if (entry < 0 || size_t(entry) >= m_list.size())
        return QString();
    switch (m_list[size_t(entry)].status) {
    case zr::kProjectOpenSaved:
        return m_hasCopy[size_t(entry)] ? Tr("*read raw file*", "*读原始文件*") : Tr("Read raw file", "读原始文件");
    case zr::kProjectOpenCopy:
        return Tr("Read unsaved file", "读未保存文件");
    default:
        return Tr("*File not exists*", "*文件不存在*");
    }
}

// Rebuilds the rows from `m_list`. Chart parameter entries are skipped, so row numbers and entry
// indexes can differ: with a database, a chart parameter and a map as entries 0, 1 and 2, the map
// is in row 1 and its item data is 2.
void CDlgOpenFileManage::FillList()
{
    m_listCtrl->DeleteAllItems();
    for (size_t i = 0; i < m_list.size(); ++i) {
        const ZrFileParam& e = m_list[i];
        if (e.type == zr::kProjectChartParam)
            continue;
        const int row = m_listCtrl->InsertItem(m_listCtrl->GetItemCount(), ReadTypeText(int(i)));
        m_listCtrl->SetItemText(row, 1, FileTypeText(e.type));
        QString path = e.value;
        // A database value can carry more after a "|"; only the part before the first one is the
        // path, and without a "|" the whole value is shown.
        if (e.type == zr::kProjectDatabase)
            path = path.left(path.indexOf(QLatin1Char('|')) < 0 ? path.size() : path.indexOf(QLatin1Char('|')));
        m_listCtrl->SetItemText(row, 2, QDir::toNativeSeparators(path));
        // The only link from a row back to its entry; SelectedEntry and UpdateRow rely on it.
        m_listCtrl->SetItemData(row, qint64(i));
    }
}

// Takes a row and finds the entry through its item data. Only the first column changes with the
// status, so the list need not be rebuilt for a single choice.
void CDlgOpenFileManage::UpdateRow(int row)
{
    m_listCtrl->SetItemText(row, 0, ReadTypeText(int(m_listCtrl->GetItemData(row))));
}

// Gives the entry behind the selected row, or -1 when no row is selected or its data is out of
// range, so callers may index `m_list` and `m_hasCopy` after testing for a negative value.
int CDlgOpenFileManage::SelectedEntry() const
{
    const int row = m_listCtrl->GetSelectionMark();
    if (row < 0)
        return -1;
    const qint64 entry = m_listCtrl->GetItemData(row);
    return entry >= 0 && size_t(entry) < m_list.size() ? int(entry) : -1;
}

void CDlgOpenFileManage::OnReadRawFile()
{
    const int entry = SelectedEntry();
    // A missing document has no file to read, so its status must stay as it is. No copy is needed
    // here, unlike in the two methods below.
    if (entry < 0 || m_list[size_t(entry)].status == zr::kProjectMissing)
        return;
    m_list[size_t(entry)].status = zr::kProjectOpenSaved;
    UpdateRow(m_listCtrl->GetSelectionMark());
}

void CDlgOpenFileManage::OnReadUnsavedFile()
{
    const int entry = SelectedEntry();
    // Without the copy test a document could be marked for a copy that was never found.
    if (entry < 0 || m_list[size_t(entry)].status == zr::kProjectMissing || !m_hasCopy[size_t(entry)])
        return;
    m_list[size_t(entry)].status = zr::kProjectOpenCopy;
    UpdateRow(m_listCtrl->GetSelectionMark());
}

void CDlgOpenFileManage::OnToggle()
{
    const int entry = SelectedEntry();
    if (entry < 0 || m_list[size_t(entry)].status == zr::kProjectMissing || !m_hasCopy[size_t(entry)])
        return;
    ZrFileParam& e = m_list[size_t(entry)];
    // Only the saved and copy states get here, so the switch goes back and forth between these
    // two.
    e.status = e.status == zr::kProjectOpenCopy ? zr::kProjectOpenSaved : zr::kProjectOpenCopy;
    UpdateRow(m_listCtrl->GetSelectionMark());
}

// Changes the entries first and then rebuilds the whole list, as many rows may differ. Missing
// documents and chart parameters keep their status.
void CDlgOpenFileManage::OnAllReadRaw()
{
    for (ZrFileParam& e : m_list) {
        if (e.type != zr::kProjectChartParam && e.status != zr::kProjectMissing)
            e.status = zr::kProjectOpenSaved;
    }
    FillList();
}

void CDlgOpenFileManage::OnAllReadUnsaved()
{
    for (size_t i = 0; i < m_list.size(); ++i) {
        ZrFileParam& e = m_list[i];
        // Documents without a copy are passed over and keep reading their saved file, so the list
        // can end up mixed.
        if (e.type != zr::kProjectChartParam && e.status != zr::kProjectMissing && m_hasCopy[i])
            e.status = zr::kProjectOpenCopy;
    }
    FillList();
}

