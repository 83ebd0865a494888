/*
 * Gives the mask dialogs their layout and their handling of the polygon file name. A derived
 * constructor adds its rows, which fill a grid from top to bottom, and then calls FinishLayout to
 * put the buttons below. The file is held in two parts, the name in the edit box and the folder in
 * m_folder; OnBrowse splits a picked path into them, and PolygonName and PolygonPath turn the
 * parts back into a full path.
 */
#include "database/tools/selection/CDlgMaskToolBase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

QString MaskToolFolderText(QString folder)
{
    // "C:\maps" becomes "C:/maps/". An empty folder stays empty, since a lone "/" would turn a
    // relative name into a path from the root.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

CDlgMaskToolBase::CDlgMaskToolBase(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_view(view), m_db(db), m_progress(zr::FrameToolProgress()),
      m_busyKey(zrtool::BusyKeyOf(view))
{
    auto* box = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(1, 1);
    box->addLayout(m_grid);
}

void CDlgMaskToolBase::addRow(const QString& label, QWidget* control, int id, const QString& tip)
{
    zrtool::AddFormRow(m_grid, m_rows++, label, control, id, tip, this);
}

QComboBox* CDlgMaskToolBase::AddComboRow(const QString& label, int id, const QString& tip)
{
    auto* combo = new QComboBox(this);
    combo->setMinimumContentsLength(20);
    addRow(label, combo, id, tip);
    return combo;
}

QLineEdit* CDlgMaskToolBase::AddEditRow(const QString& label, int id, const QString& tip)
{
    auto* edit = new QLineEdit(this);
    edit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
    addRow(label, edit, id, tip);
    return edit;
}

void CDlgMaskToolBase::AddFileRow(const QString& label, int id, const QString& tip, const QString& browseTitle,
                                  bool browseFromProject)
{
    m_browseTitle = browseTitle;
    m_browseFromProject = browseFromProject;
    // Taken before AddEditRow, which advances m_rows; otherwise "Browse" would land one row too
    // low.
    const int row = m_rows;
    m_file = AddEditRow(label, id, tip);
    m_browse = new QPushButton(QIcon::fromTheme(QStringLiteral("document-open"),
                                                style()->standardIcon(QStyle::SP_DirOpenIcon)),
                               Lang("Browse", "浏览"), this);
    SetControlId(m_browse, 1511);
    m_browse->setToolTip(Lang("Choose the polygon file", "选择多边形文件"));
    // Keeps Enter in an edit box from pressing "Browse" instead of OK.
    m_browse->setAutoDefault(false);
    m_grid->addWidget(m_browse, row, 2);
    connect(m_browse, &QPushButton::clicked, this, &CDlgMaskToolBase::OnBrowse);
}

void CDlgMaskToolBase::FinishLayout(const QString& okTip)
{
    auto* buttons = zrtool::MakeToolButtons(this, okTip);
    // The cast holds because the constructor installs a QVBoxLayout; a derived dialog must not
    // replace it.
    static_cast<QVBoxLayout*>(layout())->addWidget(buttons);
}

void CDlgMaskToolBase::accept()
{
    // The base class's accept is not called, so the dialog closes only when OnOK itself calls
    // done. A failed check thereby leaves it open.
    OnOK();
}

void CDlgMaskToolBase::SetFolder(const QString& folder)
{
    m_folder = MaskToolFolderText(folder);
}

void CDlgMaskToolBase::OnBrowse()
{
    if (!m_file)
        return;
    const QString startFolder = m_browseFromProject ? MaskToolFolderText(ProcessTools::m_strProjectDir) : m_folder;
    const QString name = m_file->text().trimmed();
    // With a name in the box the picker starts at that file, otherwise at the folder.
    const QString start = name.isEmpty() ? startFolder : PolygonPath(name, startFolder);
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(m_browseTitle, start,
                                                             Lang("Database (*.ply)", "多边形文件 (*.ply)"), this);
    if (chosen.isEmpty())
        return;
    const QString path = QDir::fromNativeSeparators(chosen);
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    // "D:/maps/area.ply" splits into "D:/maps/" and "area.ply". Without a slash cut is -1, which
    // leaves the folder empty and keeps the whole text as the name.
    m_folder = path.left(cut + 1);
    m_file->setText(path.mid(cut + 1));
}

QString CDlgMaskToolBase::PolygonName(bool ignoreCase) const
{
    QString name = m_file ? m_file->text().trimmed() : QString();
    // An empty box yields just ".ply", so callers check for empty text first.
    if (!name.endsWith(QStringLiteral(".ply"), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
        name += QStringLiteral(".ply");
    return name;
}

QString CDlgMaskToolBase::PolygonPath(const QString& name, const QString& folder) const
{
    const QString n = QDir::fromNativeSeparators(name);
    // A full path ignores the folder; otherwise folder "C:\maps" and name "a.ply" give
    // "C:/maps/a.ply".
    if (QDir::isAbsolutePath(n))
        return n;
    return MaskToolFolderText(folder) + n;
}
