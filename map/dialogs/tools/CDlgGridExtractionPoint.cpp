#include "map/dialogs/tools/CDlgGridExtractionPoint.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogText.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QFontMetrics>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using zr::mapdlg::Tr;
namespace gx = zr::gridextract;

namespace {

// The file name part of a path of either separator.
QString ExtractFileName(const QString& path) { return zr::FileNameOf(zr::NormalizeSeparators(path)); }

QTableWidgetItem* ExtractCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

QString CDlgGridExtractionPoint::Caption()
{
    return Tr("Grid Extract Line", "网格提取测线");
}

CDlgGridExtractionPoint::CDlgGridExtractionPoint(CMainFrame* frame, QWidget* parent)
    : CZoralDialogEx(parent), m_frame(frame)
{
    setWindowTitle(Caption());
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\UtilitiesFolder\\GridExtractLine.htm"));
    m_progress = zr::FrameToolProgress();
    if (frame)
        m_lookup = [frame](const QString& path) -> const CGrdData* { return frame->GetGridDataByName(path); };

    m_grid = new QComboBox(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setMinimumContentsLength(24);
    m_grid->setToolTip(Tr("The open grid whose values the lines take", "测线取值的已打开网格"));
    m_database = new QComboBox(this);
    m_database->setObjectName(QStringLiteral("SaveDatabase"));
    m_database->setEditable(true);
    m_database->setMinimumContentsLength(24);
    m_database->setToolTip(Tr("An open database to add the lines to, or the file name of a new database",
                              "添加测线的已打开数据库，或新数据库的文件名"));
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_browse->setObjectName(QStringLiteral("Browse"));
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(Tr("Choose the folder and name of the database", "选择数据库的文件夹和名称"));
    m_lineType = new QComboBox(this);
    m_lineType->setObjectName(QStringLiteral("LineType"));
    m_lineType->addItems(gx::ExtractionLineTypes());
    m_lineType->setCurrentIndex(m_lineType->count() - 1);
    m_lineType->setToolTip(Tr("The type of the new database lines", "新测线的类型"));

    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("LineList"));
    m_table->setHorizontalHeaderLabels({Tr("Line Name", "测线名"), Tr("Point Spacing", "点距"),
                                        Tr("Number of Points", "点数"),
                                        Tr("Start and Coordinates of Line", "测线起止坐标")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Wide enough for every heading, in either language.
    for (int c = 0; c < 3; ++c) {
        const QString heading = m_table->horizontalHeaderItem(c)->text();
        m_table->setColumnWidth(c, std::max(90, m_table->fontMetrics().horizontalAdvance(heading) + 20));
    }
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumSize(520, 160);
    m_table->setToolTip(Tr("The drawn lines; click one to edit its name and spacing",
                           "已绘制的测线；单击一条可编辑其名称和点距"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("LineName"));
    m_name->setToolTip(Tr("The name of the selected line", "所选测线的名称"));
    m_spacing = new QLineEdit(this);
    m_spacing->setObjectName(QStringLiteral("PointSpacing"));
    m_spacing->setToolTip(Tr("Distance between samples along the selected line, in map units",
                             "所选测线上的采样间距（地图单位）"));
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("NumberOfPoints"));
    m_count->setReadOnly(true);
    m_count->setToolTip(Tr("How many samples the selected line gives", "所选测线的采样点数"));
    m_extract = new QPushButton(Tr("Interactive Extraction", "交互提取"), this);
    m_extract->setObjectName(QStringLiteral("InteractiveExtraction"));
    m_extract->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_extract->setToolTip(Tr("Draw the lines on the grid window: click the two ends of each line, right-click to end",
                             "在网格窗口上绘制测线：单击每条测线的两端，右键结束"));

    auto* top = new QFormLayout;
    zr::mapdlg::AddFormRow(*top, this, Tr("Grid", "网格"), m_grid);
    zr::mapdlg::AddFormRow(*top, this, Tr("Save Database", "保存数据库"), m_database, m_browse);
    zr::mapdlg::AddFormRow(*top, this, Tr("Line Type", "测线类型"), m_lineType);

    auto* edits = new QHBoxLayout;
    auto addEdit = [this, edits](const QString& text, QLineEdit* edit) {
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        edits->addWidget(label);
        edits->addWidget(edit, 1);
    };
    addEdit(Tr("Line Name", "测线名"), m_name);
    addEdit(Tr("Point Spacing", "点距"), m_spacing);
    addEdit(Tr("Number of Points", "点数"), m_count);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Write the lines into the database", "将测线写入数据库"),
                                            zrtool::kToolOkCancelHelp, Tr("Close without writing", "不写入并关闭"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_extract);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_table, 1);
    box->addLayout(edits);
    box->addLayout(bottom);
    setMinimumSize(600, 420);

    if (!ProcessTools::m_strProjectDir.isEmpty())
        SetDatabaseFolder(ProcessTools::m_strProjectDir);

    connect(m_extract, &QPushButton::clicked, this, [this] { OnInteractiveExtraction(); });
    connect(m_browse, &QPushButton::clicked, this, &CDlgGridExtractionPoint::OnBrowse);
    connect(m_database, qOverload<int>(&QComboBox::activated), this, &CDlgGridExtractionPoint::OnDatabaseChosen);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { OnLineClicked(row); });
    connect(m_name, &QLineEdit::editingFinished, this, [this] { OnEditsLeft(); });
    connect(m_spacing, &QLineEdit::editingFinished, this, [this] { OnEditsLeft(); });
    // A dialog going while the user draws takes the drawing with it.
    connect(this, &QDialog::finished, this, [this] { zr::MapPickSession::Instance().Abandon(*this); });
}

void CDlgGridExtractionPoint::SetInitData(const QStringList& grids, int active, const QStringList& databases)
{
    m_grids = grids;
    m_databases = databases;
    m_grid->clear();
    for (const QString& g : grids)
        m_grid->addItem(ExtractFileName(g));
    m_grid->setCurrentIndex(grids.isEmpty() ? -1 : (active >= 0 && active < grids.size() ? active : 0));
    m_database->clear();
    for (const QString& d : databases)
        m_database->addItem(ExtractFileName(d));
    m_database->setCurrentIndex(-1);
    m_database->setEditText(QString());
}

void CDlgGridExtractionPoint::SetDatabaseFolder(const QString& folder)
{
    m_folder = folder.isEmpty() ? QString() : zr::WithTrailingSlash(QDir::fromNativeSeparators(folder));
}

const CGrdData* CDlgGridExtractionPoint::Grid(const QString& path) const
{
    return m_lookup ? m_lookup(path) : nullptr;
}

void CDlgGridExtractionPoint::Say(const QString& text, bool warning)
{
    zr::ZrMessageBox::Show(text, Caption(), QMessageBox::Ok, warning ? QMessageBox::Warning : QMessageBox::Information,
                           this);
}

// ---- drawing ------------------------------------------------------------------

bool CDlgGridExtractionPoint::OnInteractiveExtraction()
{
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true, Tr("Grid", "网格"));
    if (!CheckControlSet())
        return false;
    const int gi = m_grid->currentIndex();
    if (!m_frame || gi < 0 || gi >= m_grids.size())
        return false;
    auto* window = dynamic_cast<zr::CChildFrameMap*>(m_frame->FindGridFrameByName(m_grids[gi]));
    if (!window)
        return false;
    m_frame->ActivateChildFrame(window);
    return StartDrawingOn(window->GetMapView());
}

bool CDlgGridExtractionPoint::StartDrawingOn(zr::CDlgMapView* view)
{
    if (!view)
        return false;
    m_view = view;
    // A drawing replaces all lines.
    SetLines({});
    delete m_viewWatch;
    m_viewWatch = zr::RejectDialogWhenGone(*this, {view});
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Segments;
    request.instruction = Tr("Press the left mouse button to draw a line, right click to end !",
                             "按鼠标左键绘制测线，右键结束！");
    request.view = view;
    request.frame = m_frame;
    request.end = zr::MapPickEnd::RightPress;
    request.escTakesBackPoint = true;
    request.completed = [this](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView&) {
        OnLinesDrawn(points);
    };
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

void CDlgGridExtractionPoint::OnLinesDrawn(const std::vector<zr::model::D2DPoint>& points)
{
    SetLines(gx::ExtractionLinesFromPicks(points));
    Say(Tr("Pull the line is complete!", "拉线完成！"), false);
}

void CDlgGridExtractionPoint::SetLines(std::vector<gx::ExtractionPoint> lines)
{
    m_lines = std::move(lines);
    m_selected = -1;
    m_name->clear();
    m_spacing->clear();
    m_count->clear();
    FillTable();
}

void CDlgGridExtractionPoint::FillTable()
{
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_lines.size()));
    for (int r = 0; r < int(m_lines.size()); ++r)
        ShowRow(r, QString());
}

// Row `row` shows its line; `spacingText` replaces the formatted spacing.
void CDlgGridExtractionPoint::ShowRow(int row, const QString& spacingText)
{
    QStringList cells = gx::ExtractionRowTexts(m_lines[std::size_t(row)]);
    if (!spacingText.isEmpty())
        cells[1] = spacingText;
    for (int c = 0; c < cells.size(); ++c)
        m_table->setItem(row, c, ExtractCell(cells[c]));
}

// ---- the line list and its edits ----------------------------------------------

void CDlgGridExtractionPoint::OnLineClicked(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    if (m_selected >= 0 && m_selected < int(m_lines.size()) && !m_name->text().trimmed().isEmpty()
        && !m_spacing->text().trimmed().isEmpty()) {
        gx::ExtractionPoint& before = m_lines[std::size_t(m_selected)];
        before.lineName = m_name->text().trimmed();
        bool ok = false;
        const double spacing = m_spacing->text().trimmed().toDouble(&ok);
        // A spacing that is no positive number is refused when the edit is
        // left; it never reaches the line.
        if (ok && spacing > 0.0 && std::isfinite(spacing))
            before.spacing = spacing;
        ShowRow(m_selected, QString());
    }
    m_selected = row;
    m_table->selectRow(row);
    const gx::ExtractionPoint& l = m_lines[std::size_t(row)];
    m_name->setText(l.lineName);
    m_spacing->setText(QString::asprintf("%.2f", l.spacing));
    m_count->setText(l.spacing > 0.0 ? QString::number(gx::ExtractionSampleCount(l)) : QString());
}

bool CDlgGridExtractionPoint::OnEditsLeft()
{
    if (m_selected < 0 || m_selected >= int(m_lines.size()) || m_checking)
        return true;
    // The check's message takes the focus, which may end the edit again.
    m_checking = true;
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true, Tr("Line Name", "测线名"));
    AddCheckEditBox(m_spacing, kPositiveReal, true, Tr("Point Spacing", "点距"));
    const bool ok = CheckControlSet() != 0;
    m_checking = false;
    if (!ok)
        return false;
    const double spacing = m_spacing->text().trimmed().toDouble();
    if (!std::isfinite(spacing))
        return false;
    gx::ExtractionPoint& l = m_lines[std::size_t(m_selected)];
    l.lineName = m_name->text().trimmed();
    l.spacing = spacing;
    m_count->setText(QString::number(gx::ExtractionSampleCount(l)));
    ShowRow(m_selected, m_spacing->text().trimmed());
    return true;
}

// ---- the database ---------------------------------------------------------------

void CDlgGridExtractionPoint::OnDatabaseChosen(int index)
{
    if (index < 0 || index >= m_databases.size())
        return;
    const QString path = zr::NormalizeSeparators(m_databases[index]);
    if (path.contains(QLatin1Char('/')))
        m_folder = zr::FolderOf(path);
    m_database->setEditText(ExtractFileName(path));
}

void CDlgGridExtractionPoint::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(
        Tr("New Model Database", "新建数据库"), m_folder + m_database->currentText().trimmed(),
        Tr("Database File(*.zdb)", "数据库文件(*.zdb)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    m_folder = zr::WithTrailingSlash(info.absolutePath());
    m_database->setEditText(info.fileName());
}

gx::ExtractionWrite CDlgGridExtractionPoint::WriteSettings()
{
    gx::ExtractionWrite how;
    how.lineType = m_lineType->currentText();
    how.gridColumn = m_grid->currentText();
    how.addLine = m_addLine;
    return how;
}

bool CDlgGridExtractionPoint::OnOK()
{
    m_newDatabase.clear();
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true, Tr("Grid", "网格"));
    AddCheckComboBox(m_database, kTextNotEmpty, true, Tr("Save Database", "保存数据库"));
    if (!CheckControlSet())
        return false;
    if (m_lines.empty()) {
        Say(Tr("Please select at least one line!", "请至少选择一条测线！"), false);
        return false;
    }
    const QString refusal = gx::ExtractionRowLimitRefusal(m_lines);
    if (!refusal.isEmpty()) {
        Say(refusal, true);
        return false;
    }
    const QString name = zrtool::WithDatabaseExtension(m_database->currentText().trimmed());
    if (!zrtool::IsFitDatabaseFileName(name)) {
        Say(zrtool::ForbiddenFileNameText(), true);
        return false;
    }
    if (m_folder.isEmpty()) {
        Say(Tr("Please choose the folder of the database with \"Browse\".", "请用“浏览”选择数据库所在的文件夹。"),
            true);
        return false;
    }
    const int gi = m_grid->currentIndex();
    const QString gridPath = gi >= 0 && gi < m_grids.size() ? m_grids[gi] : QString();
    const CGrdData* grid = gridPath.isEmpty() ? nullptr : Grid(gridPath);
    if (!grid) {
        Say(Tr("The grid %1 is not open any more.", "网格%1已不再打开。").arg(m_grid->currentText()), true);
        return false;
    }
    const QString path = m_folder + name;
    gx::ExtractionWrite how = WriteSettings();

    // The grid's window stays while its values are read (the progress lets
    // events through).
    zr::ZrChildFrame* gridWindow = m_frame ? m_frame->FindGridFrameByName(gridPath) : nullptr;
    ZrBusyGuard gridBusy(gridWindow ? static_cast<const void*>(gridWindow->GetDocument()) : nullptr);
    zrtool::ZrStepper stepper(m_progress);
    how.step = [&stepper](long long done, long long total) { return stepper.Step(done, total); };
    QString message;

    // A database open in a window: the lines are appended to it.
    if (CChildFrame* w = zrtool::DatabaseWindowShowing(m_frame, path, true); w && w->GetDataBase()) {
        ZrDataBase* db = w->GetDataBase();
        CDlgGridView* view = w->GridView();
        stepper.Begin(Tr("Decimate points of grid...", "网格抽点..."), 500);
        const gx::ExtractionResult r =
            gx::AppendExtractionLines(*db, zrtool::BusyKeyOf(view), *grid, m_lines, how, message);
        stepper.End();
        if (r == gx::ExtractionResult::Failed) {
            zrtool::RefreshAfterTool(view, db);
            Say(message, true);
            return false;
        }
        if (r == gx::ExtractionResult::Done && m_frame && m_frame->IsFrameVisible(w))
            m_frame->ActivateChildFrame(w);
        zrtool::RefreshAfterTool(view, db);
        done(r == gx::ExtractionResult::Done ? QDialog::Accepted : QDialog::Rejected);
        return true;
    }

    // A new database: built under a name of its own, put in place only when
    // complete, and an existing file replaced only after the user's Yes.
    zrtool::ZrNewDatabaseFile file(m_frame, path);
    if (file.Target().isEmpty() || file.TempPath().isEmpty()) {
        Say(Tr("The database %1 cannot be written in that folder.", "无法在该文件夹写入数据库%1。").arg(name), true);
        return false;
    }
    if (!file.ConfirmReplace(Tr("The database %1 already exists. Replace it with a new database of the drawn lines?",
                                "数据库%1已存在。是否用所绘测线的新数据库替换它？")
                                 .arg(name),
                             Caption(), this))
        return false;
    stepper.Begin(Tr("Decimate points of grid...", "网格抽点..."), 500);
    const gx::ExtractionResult r = gx::WriteExtractionDatabase(file.TempPath(), *grid, m_lines, how, message);
    stepper.End();
    if (r != gx::ExtractionResult::Done) {
        file.Discard();
        if (r == gx::ExtractionResult::Cancelled) {
            done(QDialog::Rejected);
            return true;
        }
        Say(message, true);
        return false;
    }
    if (!file.Commit(Caption(), this))
        return false;
    m_newDatabase = file.Target();
    if (zr::ZrDatabaseWindows* windows = m_frame ? zr::DatabaseWindowsOf(*m_frame) : nullptr) {
        windows->OpenDatabaseFile(m_newDatabase, zr::ZrDatabaseWindows::kRecoveryAsk);
        windows->EndBatch();
    }
    done(QDialog::Accepted);
    return true;
}
