/*
 * Stores the set of selected lines in a .sel file and reads it back. The database does the
 * writing; reading is done here by LoadLineSelection, which matches records to lines by type,
 * number and version and applies the flags once the whole file has been accepted. Both dialogs are
 * built by BuildFileDialog and turn a typed name into a path with SelectionPathFromName, while a
 * path picked with Browse is kept in m_browsed. When the file cannot be written or read, a message
 * is shown and the dialog stays open.
 */
#include "database/lines/CDlgLineStatus.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/lines/CDlgLineDialogs.h"
#include "database/lines/ZrLineUi.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::lines::Buddy;
using zr::lines::Refuse;
using zr::lines::Tx;

namespace zr::lines {

namespace {

QString Lang(const QString& english, const QString& chinese)
{
    return zr::IsEnglish() ? english : chinese;
}

// The key of a line's identity for the look-up table.
QString IdentityKey(const QString& type, const QString& number, int version)
{
    // The separator keeps the parts apart: type L with number 11 and type L1 with number 1, both
    // version 2, would otherwise share the key L112.
    return type + QChar(0x1f) + number + QChar(0x1f) + QString::number(version);
}

} // namespace

// Replaces the selection: the flags start at 0, so a line the file does not list ends up
// unselected, and an empty file unselects all lines. A failure returns before ApplySelection, and
// its message goes to error unless that is null.
bool LoadLineSelection(const QString& path, ZrDataBase& db, QString* error)
{
    auto fail = [&](const QString& english, const QString& chinese) {
        if (error)
            *error = Lang(english, chinese);
        return false;
    };
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The file %1 cannot be opened for reading.").arg(shown),
                    QStringLiteral("无法打开文件%1进行读取。").arg(shown));
    if (file.size() > kMaxSelectionFileBytes)
        return fail(QStringLiteral("The file %1 is too large to be a line selection file.").arg(shown),
                    QStringLiteral("文件%1过大，不是测线选择文件。").arg(shown));
    // Read at most one byte more than allowed, whatever the size said.
    const QByteArray bytes = file.read(kMaxSelectionFileBytes + 1);
    // A byte above the limit shows that the file grew after the size test. The error check catches
    // a read that broke off early, which would otherwise pass for a shorter list.
    if (bytes.size() > kMaxSelectionFileBytes || file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("The file %1 could not be read completely.").arg(shown),
                    QStringLiteral("文件%1无法完整读取。").arg(shown));
    // Local 8-bit text has no zero bytes, so one points to binary data or UTF-16.
    if (bytes.contains('\0'))
        return fail(QStringLiteral("The file %1 is not a line selection file (it is not text). Nothing was changed.")
                        .arg(shown),
                    QStringLiteral("文件%1不是测线选择文件（不是文本），未做任何修改。").arg(shown));
    const QString text = zr::DecodeLocalText(bytes);

    // The first line of each identity, in database order.
    const int n = db.GetLineCount();
    // Keeps the lowest index when several lines share an identity, so a record selects one line at
    // most.
    QHash<QString, int> first;
    first.reserve(n);
    for (int i = 0; i < n; ++i) {
        const LineIndex rec = db.GetLineIndex(i);
        const QString key = IdentityKey(rec.lineStyle, rec.lineNo, rec.version);
        if (!first.contains(key))
            first.insert(key, i);
    }

    // Every record is checked before anything changes; the new flags are
    // gathered aside and applied only when the whole file has been read.
    std::vector<char> flags(static_cast<size_t>(std::max(n, 0)), 0);
    int lineNo = 0;
    for (QStringView row : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNo;
        // simplified() also removes the carriage return of Windows line ends and turns runs of
        // blanks and tabs into one space. Empty rows are skipped but still counted, so messages
        // name the row number a text editor shows.
        const QStringList parts = row.toString().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        // The row number is filled in before the path, so a percent sign followed by a digit in
        // the path is not taken for a marker.
        if (parts.size() > 3)
            return fail(
                QStringLiteral("Line %1 of the file %2 is not a \"type number version\" record. Nothing was "
                               "changed.")
                    .arg(lineNo)
                    .arg(shown),
                QStringLiteral("文件%2第%1行不是“类型 测线号 版本号”记录，未做任何修改。").arg(lineNo).arg(shown));
        // Number and version may be left out: "L 100 2" is type L, number 100, version 2; "L 100"
        // gets version 0, and "L" alone an empty number.
        QString type = parts.at(0);
        const QString number = parts.size() > 1 ? parts.at(1) : QString();
        int version = 0;
        if (parts.size() > 2 && !zr::ParseInt(parts.at(2), version))
            return fail(QStringLiteral("Line %1 of the file %2 has a version that is not a whole number. Nothing was "
                                       "changed.")
                            .arg(lineNo)
                            .arg(shown),
                        QStringLiteral("文件%2第%1行的版本号不是整数，未做任何修改。").arg(lineNo).arg(shown));
        // Comes after the format checks, so a malformed row is reported even when the database has
        // no lines. A type that fails the test is passed over without an error, as is a record
        // that matches no line.
        if (n == 0 || !db.TestLineType(type))
            continue;
        const auto it = first.constFind(IdentityKey(type, number, version));
        if (it != first.constEnd() && it.value() >= 0 && it.value() < n)
            flags[static_cast<size_t>(it.value())] = 1;
    }
    ApplySelection(db, flags);
    return true;
}

// An empty name gives an empty path, which the dialogs report as missing input. The name "day1"
// with folder "/survey" becomes "/survey/day1.sel"; an absolute name ignores the folder, and an
// empty folder falls back to the project directory.
QString SelectionPathFromName(const QString& name, const QString& folder)
{
    if (name.isEmpty())
        return {};
    QString file = name;
    if (!file.endsWith(QStringLiteral(".sel")))
        file += QStringLiteral(".sel");
    if (QDir::isAbsolutePath(file))
        return file;
    return QDir(folder.isEmpty() ? ProcessTools::m_strProjectDir : folder).filePath(file);
}

} // namespace zr::lines

namespace {

// Prefers the project directory, then the folder of the database; the result is empty when there
// is neither.
QString StartFolder(const CDlgGridView* owner)
{
    if (!ProcessTools::m_strProjectDir.isEmpty())
        return ProcessTools::m_strProjectDir;
    const ZrDataBase* db = owner ? owner->GetDataBase() : nullptr;
    return db ? db->GetDbDir() : QString();
}

// Name box, "Browse" and the OK row of both dialogs.
QLineEdit* BuildFileDialog(CZoralDialogEx* dialog, const QString& label, int editId, int browseId,
                           std::function<void()> onBrowse, std::function<void()> onOk)
{
    // The widgets are children of the dialog, which therefore owns the returned edit; callers must
    // not delete it.
    auto* edit = new QLineEdit(dialog);
    auto* browse = new QPushButton(Tx("Browse", "浏览"), dialog);
    browse->setToolTip(Tx("Choose the file in a file dialog", "在文件对话框中选择文件"));
    // Keeps Enter in the name box from opening the file dialog.
    browse->setAutoDefault(false);
    CZoralDialogEx::SetControlId(edit, editId);
    CZoralDialogEx::SetControlId(browse, browseId);
    QObject::connect(browse, &QPushButton::clicked, dialog, [onBrowse = std::move(onBrowse)] { onBrowse(); });
    auto* title = new QLabel(label, dialog);
    title->setBuddy(edit);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(title);
    layout->addLayout(row);
    layout->addWidget(zr::lines::MakeButtons(dialog, std::move(onOk)));
    // Done last, because the size hint depends on the filled layout.
    dialog->resize(std::max(dialog->sizeHint().width(), 360), dialog->sizeHint().height());
    return edit;
}

} // namespace

// ============================================================================

CDlgLineSaveSelection::CDlgLineSaveSelection(CDlgGridView* owner, QWidget* parent)
    : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Save Line Status", "保存测线状态"));
    SetHelpPath(zr::lines::LinesHelp("SaveLineStatus.htm"));
    m_name = BuildFileDialog(
        this, Tx("Save File Name", "保存文件名"), 1156, 1254, [this] { OnBrowse(); }, [this] { OnOK(); });
}

void CDlgLineSaveSelection::OnBrowse()
{
    QString start = StartFolder(m_owner);
    // Proposes the typed name inside the start folder; filePath returns an absolute name
    // unchanged.
    if (!m_name->text().isEmpty())
        start = QDir(start).filePath(m_name->text());
    QString path = zr::ZrFilePicker::GetSaveFileName(Tx("Save Line Status", "保存测线状态"), start,
                                                     Tx("Lines Data File (*.sel)", "测线数据文件 (*.sel)"), this);
    // Cancelling also forgets an earlier pick, so OK then goes by the name in the box.
    if (path.isEmpty()) {
        m_browsed.clear();
        return;
    }
    // Added when the name has no extension at all: "lines" becomes "lines.sel", while "lines.txt"
    // is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sel");
    // The box shows the bare file name, so the folder is kept in m_browsed alone.
    m_browsed = path;
    m_name->setText(QFileInfo(path).fileName());
}

bool CDlgLineSaveSelection::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return false;
    const QString name = m_name->text();
    const QString path = (m_browsed.isEmpty() || name.isEmpty())
                             ? zr::lines::SelectionPathFromName(name, StartFolder(m_owner))
                             : m_browsed;
    if (path.isEmpty()) {
        Refuse(this, Tx("File name is not entered, save failed!", "未输入文件名，保存失败！"));
        return false;
    }
    // A file that could not be written is said so; the dialog stays open.
    if (!db->SaveSelectedLine(path)) {
        Refuse(this, db->GetLastError());
        return false;
    }
    // Set after the write has succeeded, so a failed attempt does not change it.
    m_written = path;
    accept();
    return true;
}

// ============================================================================

CDlgLineGetSelection::CDlgLineGetSelection(CDlgGridView* owner, QWidget* parent)
    : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Load Line Status", "加载测线状态"));
    SetHelpPath(zr::lines::LinesHelp("LoadLineStatus.htm"));
    m_name = BuildFileDialog(
        this, Tx("Load File", "加载文件"), 1152, 1252, [this] { OnBrowse(); }, [this] { OnOK(); });
}

void CDlgLineGetSelection::OnBrowse()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tx("Load Line Status", "加载测线状态"), StartFolder(m_owner),
                                                           Tx("Lines (*.sel)", "测线 (*.sel)"), this);
    if (path.isEmpty()) {
        m_browsed.clear();
        return;
    }
    m_browsed = path;
    if (!QFileInfo(path).isFile()) {
        Refuse(this, Tx("The file does not exist!", "文件不存在！"));
        return;
    }
    m_name->setText(QFileInfo(path).fileName());
}

bool CDlgLineGetSelection::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return false;
    const QString name = m_name->text();
    const QString path = (m_browsed.isEmpty() || name.isEmpty())
                             ? zr::lines::SelectionPathFromName(name, StartFolder(m_owner))
                             : m_browsed;
    if (path.isEmpty()) {
        Refuse(this, Tx("Please input the file name!", "请输入文件名！"));
        return false;
    }
    QString error;
    // A failed load has changed no flags, so the user can correct the name and press OK again
    // without a refresh of the view.
    if (!zr::lines::LoadLineSelection(path, *db, &error)) {
        Refuse(this, error);
        return false;
    }
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}
