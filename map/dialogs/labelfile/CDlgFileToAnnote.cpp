/*
 * Labels a map page with values taken from a comma-separated text file. Choosing a file reads its
 * header and fills the three column lists; OK then checks the inputs, finds the map, reads the
 * rows and only then adds the labels. The folder and the file name are kept apart and joined again
 * by FullPath, so both must be set before the path is used. Any refusal keeps the dialog open with
 * its inputs.
 */
#include "map/dialogs/labelfile/CDlgFileToAnnote.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/labelfile/LabelFileRead.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/import/MapGisText.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using zr::mapdlg::Tr;
namespace labelfile = zr::labelfile;

namespace {

// Only Missing names the path; every other status passed here gets the general text, so callers
// must handle Ok themselves.
void ShowFileMessage(labelfile::LabelFileStatus status, const QString& path, QWidget* parent)
{
    const QString text = status == labelfile::LabelFileStatus::Missing
                             ? Tr("The file %1 not found", "文件 %1 不存在").arg(path)
                             : Tr("Failed to open file!", "打开文件失败！");
    zr::ZrMessageBox::Warning(text, QStringLiteral("Tip!"), parent);
}

} // namespace

// Builds the form with the column lists empty; they stay so until ReadHeader succeeds on a chosen
// file. The starting folder is the project's, so that folder must be set before the dialog is
// created to be used here.
CDlgFileToAnnote::CDlgFileToAnnote(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Labeling Values by File", "按文件标注数值"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\LabelingValuesByFile.htm"));

    m_file = new QLineEdit(this);
    // Read-only, so the user changes the name only through Browse, which sets the folder at the
    // same time and keeps the two in step.
    m_file->setReadOnly(true);
    m_file->setMinimumWidth(240);
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    browse->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    browse->setToolTip(Tr("Choose the comma-separated text file of the labels",
                          "选择以逗号分隔的标注文本文件"));
    m_x = new QComboBox(this);
    m_y = new QComboBox(this);
    m_value = new QComboBox(this);
    for (QComboBox* list : {m_x, m_y, m_value})
        list->setMinimumWidth(160);
    m_value->setToolTip(Tr("The column whose values label the points; numbers are written with the decimal places",
                           "作为标注的列；数字按小数位数书写"));
    m_size = new QLineEdit(this);
    m_size->setToolTip(Tr("Height of the labels, mm", "标注文字高度，毫米"));
    m_decimals = new QLineEdit(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(Tr("Label File", "标注文件"), fileRow);
    form->addRow(Tr("Label X Column", "标注X列"), m_x);
    form->addRow(Tr("Label Y Column", "标注Y列"), m_y);
    form->addRow(Tr("Label Value", "标注值"), m_value);
    form->addRow(Tr("Label Text Size", "标注文字大小"), m_size);
    form->addRow(Tr("Label Decimal Places", "标注小数位数"), m_decimals);

    auto* buttons = zrtool::MakeToolButtons(
        this, Tr("Label the map with the rows of the file", "用文件各行在地图上标注"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

    m_size->setText(QStringLiteral("3.5"));
    m_decimals->setText(QStringLiteral("2"));
    SetFolder(ProcessTools::m_strProjectDir);
}

void CDlgFileToAnnote::SetFrame(CMainFrame* frame)
{
    m_frame = frame;
}

void CDlgFileToAnnote::SetFolder(const QString& folder)
{
    // The trailing slash lets FullPath simply append the file name. An empty folder stays empty,
    // since a lone slash would turn a bare name into a path from the root.
    m_folder = folder.isEmpty() ? QString() : zr::WithTrailingSlash(zr::NormalizeSeparators(folder));
}

QString CDlgFileToAnnote::FullPath() const
{
    return m_folder + m_file->text();
}

void CDlgFileToAnnote::OnBrowse()
{
    // Reopens at the current file when there is one, otherwise in the remembered folder.
    const QString start = m_file->text().isEmpty() ? m_folder : FullPath();
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(Tr("Label File", "标注文件"), start,
                                                             QStringLiteral("Text File(*.txt)"), this);
    if (chosen.isEmpty())
        return;
    // The folder and the name must both be stored before FullPath is called for the header below.
    SetFolder(zr::FolderOf(chosen));
    m_file->setText(zr::FileNameOf(chosen));
    ReadHeader(FullPath());
}

// Fills the column lists from the file's header and preselects one column in each. On failure the
// user is told and the lists keep their earlier content, because they are touched only after the
// status check.
bool CDlgFileToAnnote::ReadHeader(const QString& path)
{
    const labelfile::LabelHeader header = labelfile::ReadLabelHeader(path);
    if (header.status != labelfile::LabelFileStatus::Ok) {
        ShowFileMessage(header.status, path, this);
        return false;
    }
    const labelfile::LabelColumns chosen = labelfile::PreselectLabelColumns(header.fields);
    const std::pair<QComboBox*, int> lists[] = {{m_x, chosen.x}, {m_y, chosen.y}, {m_value, chosen.value}};
    for (const auto& [list, index] : lists) {
        list->clear();
        // All three lists get every field in file order, so an index in a list is also the
        // column's position in the file; AddLabels depends on this.
        list->addItems(header.fields);
        list->setCurrentIndex(index);
    }
    return true;
}

QStringList CDlgFileToAnnote::SplitFields(const QString& line)
{
    return zr::mapimport::SplitCommaFields(line);
}

CDlgFileToAnnote::MapTarget CDlgFileToAnnote::FindMapTarget() const
{
    // A finder that has been set replaces the search through the frame entirely, so its result
    // need not follow the rules below.
    if (m_findMap)
        return m_findMap();
    MapTarget target;
    if (!m_frame)
        return target;
    zr::CChildFrameMap* window = zr::CChildFrameMap::From(m_frame->FindMapFrame(1));
    if (!window)
        return target;
    // From here the window counts as found even if it has no page; AddLabels reports a missing
    // window but returns without a message when only the page is missing.
    target.found = true;
    target.view = window->GetMapView();
    target.doc = window->GetMapDoc();
    // The labels go to a page shown in a view of its document.
    if (target.view && target.doc)
        target.page = target.doc->GetBasemap();
    return target;
}

bool CDlgFileToAnnote::AddLabels()
{
    // The dialog can stay open after a refusal and come back here, so the checks are cleared and
    // registered anew on each attempt.
    ClearCheckSet();
    for (QComboBox* list : {m_x, m_y, m_value})
        AddCheckComboBox(list, kTextNotEmpty, true);
    AddCheckEditBox(m_size, kReal, true);
    AddCheckEditBox(m_decimals, kPositiveInteger, true);
    if (!CheckControlSet())
        return false;

    // Taken after the checks, which require a text in each list.
    const labelfile::LabelColumns columns{m_x->currentIndex(), m_y->currentIndex(), m_value->currentIndex()};
    const double textSize = zr::Atof(m_size->text());
    const int decimals = zr::Atoi(m_decimals->text());
    const QString path = FullPath();
    // The file may have been removed since it was chosen. With no file chosen the path is just the
    // folder, which is not a file, so that case ends here too.
    if (!QFileInfo(path).isFile()) {
        ShowFileMessage(labelfile::LabelFileStatus::Missing, path, this);
        return false;
    }

    const MapTarget target = FindMapTarget();
    if (!target.found) {
        zr::ZrMessageBox::Warning(Tr("The map was not found!", "未找到地图！"), QStringLiteral("Tip!"), this);
        return false;
    }
    if (!target.page)
        return false;

    // The rows are read before the map changes: a file that cannot be read
    // leaves the map as it was.
    const labelfile::LabelRows read = labelfile::ReadLabelRows(path, columns, decimals);
    if (read.status != labelfile::LabelFileStatus::Ok) {
        ShowFileMessage(read.status, path, this);
        return false;
    }
    zr::CDlgMapView* view = target.view;
    // Everything that can refuse the request is behind this point. The group is named from the
    // path, and the callback lets the view end its editing; it tests the view because a finder may
    // supply a page without one.
    labelfile::AddLabelsToPage(target.doc, *target.page, labelfile::LabelGroupName(path), read.rows, textSize,
                               [view] {
                                   if (view)
                                       view->StopCadEditing();
                               });
    // Rows whose values are not numeric do not count as failure: the user is told their number
    // once the labels are in, and the dialog still closes.
    if (read.notNumeric > 0)
        zr::ZrMessageBox::Info(labelfile::NotNumericRowsText(read.notNumeric), QStringLiteral("Tip!"), this);
    return true;
}

void CDlgFileToAnnote::accept()
{
    // The base class closes the dialog only when the labels were added; otherwise it stays open so
    // the inputs can be corrected.
    if (AddLabels())
        CZoralDialogEx::accept();
}
