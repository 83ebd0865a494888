/*
 * Gathers what a sampled profile needs (checked grids, their column names, the step, the line
 * number), lets the user draw the line and hands both to zr::CDBInterface, which does the writing.
 * OnOK turns the fields into m_record and calls the installed starter or StartPick; the map pick
 * session later reports the points to OnLinePicked. The record and the database pointer wait in
 * members meanwhile, so the database is checked again before it is used. SetSettingsFile belongs
 * before SetInitData, so that a remembered step wins over the default one.
 */
#include "map/dialogs/gridprofile/CDlgGridProfile.h"

#include "app/CMainFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using zr::mapdlg::Tr;

namespace {

// SetSettingsFile reads and OnLinePicked writes under this one section; if the two differed, a
// saved step would not be found again.
const QString kProfileSection = QStringLiteral("GridProfile");

QString ProfileCaption()
{
    return Tr("Profile Line", "剖面线");
}

// A column name from a grid's file name: letters, digits and '_' kept.
QString ColumnNameFor(const QString& path)
{
    // completeBaseName cuts only the last extension, so "mag.v2 a.grd" gives "mag.v2 a" and, after
    // the loop, "mag_v2_a".
    QString name = QFileInfo(path).completeBaseName();
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("Grid") : name;
}

} // namespace

CDlgGridProfile::CDlgGridProfile(GridLookup lookup, QWidget* parent)
    : CZoralDialogEx(parent), m_lookup(std::move(lookup))
{
    setWindowTitle(ProfileCaption());
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\ProfileLine.htm"));

    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({Tr("Grid", "网格"), Tr("Column Name", "列名")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setToolTip(Tr("Check the grids to sample; each gets a column of the given name",
                           "勾选要采样的网格，每个网格生成一列，列名可编辑"));
    m_step = new QLineEdit(this);
    m_step->setToolTip(Tr("Distance between samples along the line, in map units; 0 samples the clicked points only",
                          "沿线采样间距（地图单位）；0表示只在点击的点上采样"));
    m_line = new QLineEdit(this);
    m_line->setToolTip(Tr("The number of the new line", "新测线的线号"));
    m_database = new QLabel(this);
    m_database->setToolTip(Tr("The database that receives the new line", "接收新测线的数据库"));

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label(Tr("Database", "数据库"), m_database), m_database);
    form->addRow(label(Tr("Sampling Step", "采样间距"), m_step), m_step);
    form->addRow(label(Tr("Line Name", "测线名"), m_line), m_line);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Tr("Draw Line", "绘制剖面线"), QDialogButtonBox::AcceptRole);
    ok->setToolTip(Tr("Draw the profile line on the map: click its points, right-click to complete",
                      "在地图上绘制剖面线：单击各点，右键完成"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    cancel->setToolTip(Tr("Close without making a line", "不生成测线直接关闭"));
    // The button box's accepted signal stays unconnected: OK must not close the dialog, which has
    // to live on until the line is drawn.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A dialog going while the user draws takes the drawing with it.
    connect(this, &QDialog::finished, this, [this] { zr::MapPickSession::Instance().Abandon(*this); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumSize(480, 320);
}

void CDlgGridProfile::SetInitData(const QStringList& paths, int active)
{
    m_paths = paths;
    m_table->setRowCount(int(paths.size()));
    const int chosen = (active >= 0 && active < paths.size()) ? active : 0;
    for (int i = 0; i < paths.size(); ++i) {
        auto* grid = new QTableWidgetItem(QFileInfo(paths[i]).fileName());
        grid->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        grid->setCheckState(i == chosen ? Qt::Checked : Qt::Unchecked);
        grid->setToolTip(paths[i]);
        m_table->setItem(i, 0, grid);
        m_table->setItem(i, 1, new QTableWidgetItem(ColumnNameFor(paths[i])));
    }
    // Only an empty step gets a default, the smaller cell side: cells of 25 by 50 give 25. Text
    // already there, typed or remembered, is kept.
    if (m_step->text().isEmpty() && chosen < paths.size()) {
        if (const CGrdData* g = m_lookup ? m_lookup(paths[chosen]) : nullptr)
            m_step->setText(QString::number(std::min(g->GetXCellSize(), g->GetYCellSize()), 'g', 10));
    }
}

void CDlgGridProfile::SetDBPointer(ZrDataBase* db, const QString& displayName)
{
    m_db = db;
    m_database->setText(displayName);
    if (!db || !m_line->text().isEmpty())
        return;
    // The first free number among "1", "2", ...
    for (int n = 1; n < 100000; ++n) {
        if (db->ExistLineName(QStringLiteral("Line"), QString::number(n)) < 0) {
            m_line->setText(QString::number(n));
            break;
        }
    }
}

void CDlgGridProfile::SetPickView(zr::CDlgMapView* view, CMainFrame* frame)
{
    m_view = view;
    m_frame = frame;
}

void CDlgGridProfile::SetSettingsFile(const QString& ini, const QString& projectFolder)
{
    m_settingsIni = ini;
    m_projectFolder = projectFolder;
    const zr::mapdlg::MapDialogSettings s(ini, kProfileSection, projectFolder);
    s.ApplyText(m_step, QStringLiteral("Step"));
}

bool CDlgGridProfile::OnOK()
{
    // Returns false so that a failed check can show its text and leave OnOK in one statement,
    // before m_record changes.
    const auto warn = [this](const QString& text) {
        zr::ZrMessageBox::Show(text, ProfileCaption(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    };
    zr::GRIDPROFILES record;
    // Row i stands for m_paths[i]: the table shows file names only, so the full path comes from
    // the list, and the rows must stay in its order.
    for (int i = 0; i < m_table->rowCount() && i < m_paths.size(); ++i) {
        const QTableWidgetItem* grid = m_table->item(i, 0);
        const QTableWidgetItem* column = m_table->item(i, 1);
        if (!grid || grid->checkState() != Qt::Checked)
            continue;
        record.grids << m_paths[i];
        record.columns << (column ? column->text().trimmed() : QString());
    }
    if (record.grids.isEmpty())
        return warn(Tr("Please check at least one grid to sample!", "请至少勾选一个要采样的网格！"));
    // In Qt a null string equals an empty one, so this finds both a missing cell and one holding
    // only blanks.
    if (record.columns.contains(QString()))
        return warn(Tr("A column name is empty!", "列名为空！"));
    bool ok = false;
    record.step = m_step->text().trimmed().toDouble(&ok);
    if (!ok || !(record.step >= 0.0) || !std::isfinite(record.step))
        return warn(Tr("The sampling step must be a number not below zero!", "采样间距必须是不小于零的数！"));
    record.lineName = m_line->text().trimmed();
    if (record.lineName.isEmpty())
        return warn(Tr("Please enter the line name!", "请输入测线名！"));
    if (!m_db)
        return warn(CMainFrame::NoDatabaseMessage());
    if (m_db->ExistLineName(QStringLiteral("Line"), record.lineName) >= 0)
        return warn(Tr("The line %1 already exists!", "测线%1已存在！").arg(record.lineName));
    m_record = record;
    return m_starter ? m_starter(*this) : StartPick();
}

bool CDlgGridProfile::StartPick()
{
    // OK can be pressed again after a drawing was given up, so the guard of the earlier start goes
    // first; deleting null does nothing.
    delete m_guard;
    m_guard = m_view ? zr::RejectDialogWhenGone(*this, {m_view.data()}) : nullptr;
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Polyline;
    request.instruction = Tr("Click the points of the profile line on the map; right-click to complete it.",
                             "在地图上单击剖面线的各点，右键完成。");
    request.view = m_view;
    request.frame = m_frame;
    request.escTakesBackPoint = true;
    request.completed = [this](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView&) {
        OnLinePicked(points);
    };
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

bool CDlgGridProfile::OnLinePicked(const std::vector<zr::model::D2DPoint>& points)
{
    // Comes before m_db is dereferenced. A closed database cannot be put right from here, so the
    // dialog ends rejected instead of staying open for another try.
    if (m_dbCheck && !m_dbCheck(m_db)) {
        zr::ZrMessageBox::Show(CMainFrame::NoDatabaseMessage(), ProfileCaption(), QMessageBox::Ok,
                               QMessageBox::Warning, this);
        reject();
        return false;
    }
    zr::CDBInterface writer;
    writer.SetDBFilePtr(m_db);
    writer.SetGridLookup(m_lookup);
    // Repeated column names are refused only here, for instance when two grids have the same file
    // name in different folders. The dialog stays open, so the names can be edited before another
    // OK.
    if (!writer.CreateNewLine(m_record, points.data(), int(points.size()))) {
        zr::ZrMessageBox::Show(writer.LastError(), ProfileCaption(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    m_newLine = writer.NewLineIndex();
    // Saved only once the line is written, so a step that led to a failure is not remembered.
    zr::mapdlg::MapDialogSettings s(m_settingsIni, kProfileSection, m_projectFolder);
    if (s.IsOpen()) {
        s.SetText(QStringLiteral("Step"), m_step->text().trimmed());
        s.Write();
    }
    accept();
    return true;
}
