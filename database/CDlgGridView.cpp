/*
 * Shows one line of a database at a time in a spreadsheet grid and carries out the commands given
 * on it. OnInitialUpdate creates or reads the database into m_db, which stays null after a failed
 * read, so the methods test it first. OnUpdateCommand decides whether a command is enabled and
 * OnCommand runs it. RefreshLineView rebuilds the grid through FillLineGrid and tells listeners,
 * and is the usual last step after lines, rows or columns change. Beside the data the view keeps a
 * list of coordinate systems by X/Y pair, loaded from the settings and written back at closing if
 * it changed.
 */
#include "database/CDlgGridView.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CUnitList.h"

#include <cmath>

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMetaMethod>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "database/columns/ZrColumnCommands.h"
#include "database/lines/CDlgLineList.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/spreadsheet/ZrGridLogic.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

QString gridTipCaption()
{
    return zr::grid::Text("Tip!", "提示！");
}

// Most values one "Copy Row" takes (rows times channels).
constexpr qint64 kMaxRowClipboardCells = 10'000'000;

} // namespace

CDlgGridView::RowClipboard& CDlgGridView::SharedRowClipboard()
{
    // One static object serves all views, which is how rows copied in one window can be pasted in
    // another window on the same file.
    static RowClipboard clipboard;
    return clipboard;
}

CDlgGridView::CDlgGridView(QWidget* parent) : zr::ZrView(parent)
{
    // Creating a view empties the source path, so PasteRows refuses rows copied earlier until
    // something is copied again.
    SharedRowClipboard().source.clear();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setMargin(4);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; color: #5a4300; }"));
    m_notice->hide();
    layout->addWidget(m_notice);
    m_grid = new ZoralGrid(this);
    layout->addWidget(m_grid, 1);
    setFocusProxy(m_grid);
    connect(m_grid, &ZoralGrid::CommandRequested, this, [this](int id) { OnCommand(id); });
    connect(m_grid, &ZoralGrid::CornerClicked, this, [this] { OpenLinesList(); });
    connect(m_grid, &ZoralGrid::ProtectionToggled, this, [this](int) {
        if (m_db)
            RefreshLineView(m_db->GetIndex(), true);
    });
    // Queued, so that the notice, whose appearance changes the layout, is updated from the event
    // loop and not inside the model call that reported the damage.
    connect(m_grid->GridModel(), &ZrGridModel::DamageFound, this, &CDlgGridView::UpdateNotice, Qt::QueuedConnection);
    // A command the view does not know counts as disabled for the grid, the same as a known one
    // whose state is off.
    m_grid->SetCommandUpdater([this](int id) {
        zr::ZrCommandState state;
        return OnUpdateCommand(id, state) && state.enabled;
    });
}

CDlgGridView::~CDlgGridView()
{
    // Comes first because it needs the settings of the database, which is still open here.
    SaveCoordinateSystems();
    // The grid reads the database while it goes away (hiding asks its
    // headers): it must go first.
    m_grid->GridModel()->ClearContext();
    m_grid->SetDataBase(nullptr);
    // Deleted by hand because ~QWidget would remove its children only after this class's own
    // members, the database among them, are gone.
    delete m_grid;
    m_grid = nullptr;
}

// Only records the values; they must be set before OnInitialUpdate, which reads them once.
void CDlgGridView::SetDatabaseFile(const QString& path, const QString& name, bool newDatabase)
{
    m_dbPath = path;
    m_dbName = name;
    m_newDatabase = newDatabase;
}

// A width or height of 0 or less makes FillLineGrid ask the real screen instead.
void CDlgGridView::SetLayoutScreenSize(int width, int height)
{
    m_screenWidth = width;
    m_screenHeight = height;
}

void CDlgGridView::OnInitialUpdate()
{
    // Opening happens once per view. The flag is set before the attempt, so a failed read is not
    // repeated by a later call.
    if (m_initialised)
        return;
    m_initialised = true;
    m_db.reset();
    // Built in a local and moved to m_db only when it is usable; after a failed read m_db stays
    // null and the other methods do nothing.
    auto db = std::make_unique<ZrDataBase>();
    if (m_newDatabase) {
        db->SetCreateDateTime();
        db->SetDbPath(m_dbPath);
        // The file is written twice, first empty and then with the default contents. A failure of
        // either write is reported, yet the view still takes the database, so that the user can
        // save it under another name.
        const bool written = db->SaveFile();
        db->AddDefaultDB();
        if (!db->SaveFile() || !written) {
            zr::ZrMessageBox::Show(zr::grid::Text("The new database could not be written:\n%1\nUse \"Save Database as\" to keep it.",
                                       "无法写入新数据库：\n%1\n请使用“数据库另存为”保存。")
                                       .arg(db->GetLastError()),
                                   gridTipCaption(), QMessageBox::Ok, QMessageBox::Warning, this);
        }
        db->SetIndex(0);
        m_db = std::move(db);
        RefreshLineView(m_db->GetIndex(), true);
        UpdateNotice();
        return;
    }
    // The temporary index is tried first, and the file is read in full only when that fails.
    if (!db->LoadTempIndex(m_dbPath) && !db->ReadFile(m_dbPath)) {
        const QString reason = db->GetLastError();
        QString text = zr::grid::Text("File format not supported!", "文件格式不支持！");
        if (!reason.isEmpty())
            text += QStringLiteral("\n") + reason;
        zr::ZrMessageBox::Show(text, gridTipCaption(), QMessageBox::Ok, QMessageBox::Critical, this);
        UpdateNotice();
        return;
    }
    m_db = std::move(db);
    // The window that opened the view tells the user about a restored journal
    // and about damage (one message each); the view shows the read-only state.
    RefreshLineView(m_db->GetIndex(), true);
    UpdateNotice();
    // Remember the coordinate system of the X/Y pair the database opened
    // with, unless the settings already hold one for that pair: what was
    // stored for the pair is the later word.
    LoadCoordinateSystems();
    const int xi = m_db->GetXIndex();
    const int yi = m_db->GetYIndex();
    // Without both columns or without a proj4 text there is no system worth remembering for the
    // pair.
    if (xi >= 0 && yi >= 0 && !m_db->GetProjParam().isEmpty()) {
        const QString xName = m_db->GetChannelName(xi);
        const QString yName = m_db->GetChannelName(yi);
        const bool stored = std::any_of(m_coordinateSystems.begin(), m_coordinateSystems.end(), [&](const CoordinateSystem& cs) {
            return cs.x.compare(xName, Qt::CaseInsensitive) == 0 && cs.y.compare(yName, Qt::CaseInsensitive) == 0;
        });
        // Adding the pair marks the list as changed, so closing the view writes it to the
        // settings.
        if (!stored)
            RememberCoordinateSystem({xName, yName, m_db->GetProjName(), m_db->GetProjParam()});
    }
}

namespace {
// Most coordinate systems read from a settings file (the count is outside input).
constexpr int kMaxStoredCoordinateSystems = 10000;
} // namespace

// Replaces the list with the stored one; nothing held before is merged in. LastTrans is taken
// before the count is checked, so it is read even when no entries follow, and an empty stored text
// leaves the held value alone.
void CDlgGridView::LoadCoordinateSystems()
{
    m_coordinateSystems.clear();
    if (!m_db)
        return;
    CXMLSetting* xml = m_db->GetXmlDBSetting();
    const CXMLElement element = xml->GetElement(xml->GetRootElement(QStringLiteral("Proj")), QStringLiteral("Proj:ProjStorage"));
    const QString last = xml->ReadElement(element, QStringLiteral("ProjStorage:LastTrans")).trimmed();
    if (!last.isEmpty())
        m_lastTransform = last;
    bool ok = false;
    const int count = xml->ReadElement(element, QStringLiteral("ProjStorage:Count")).trimmed().toInt(&ok);
    // A missing count, a text that is no number and a count of 0 or less all mean an empty list.
    if (!ok || count <= 0)
        return;
    // A stored count of 20000 reads the entries 0 to 9999 and no more.
    for (int i = 0; i < std::min(count, kMaxStoredCoordinateSystems); ++i) {
        CoordinateSystem cs;
        cs.x = xml->ReadElement(element, QStringLiteral("ProjStorage:XName-%1").arg(i));
        cs.y = xml->ReadElement(element, QStringLiteral("ProjStorage:YName-%1").arg(i));
        cs.name = xml->ReadElement(element, QStringLiteral("ProjStorage:ProjName-%1").arg(i));
        cs.params = xml->ReadElement(element, QStringLiteral("ProjStorage:ProjParam-%1").arg(i));
        // An entry is dropped only when both names are empty; one with a single name is kept.
        if (cs.x.isEmpty() && cs.y.isEmpty())
            continue;
        m_coordinateSystems.push_back(cs);
    }
}

void CDlgGridView::ReloadCoordinateSystems()
{
    // Unsaved changes in memory are given up for what the settings hold. With the flag cleared,
    // the destructor will not write the list over them again.
    LoadCoordinateSystems();
    m_coordinateSystemsChanged = false;
}

// Keeps one entry per pair, names compared without case. The entry is replaced only when its
// system differs: remembering "x"/"y" with the system already held for "X"/"Y" changes nothing,
// not even the case of the names.
void CDlgGridView::RememberCoordinateSystem(const CoordinateSystem& entry)
{
    for (CoordinateSystem& cs : m_coordinateSystems) {
        if (cs.x.compare(entry.x, Qt::CaseInsensitive) == 0 && cs.y.compare(entry.y, Qt::CaseInsensitive) == 0) {
            if (cs.name != entry.name || cs.params != entry.params) {
                cs = entry;
                m_coordinateSystemsChanged = true;
            }
            return;
        }
    }
    m_coordinateSystems.push_back(entry);
    m_coordinateSystemsChanged = true;
}

void CDlgGridView::SaveCoordinateSystems()
{
    // Written only when it changed: opening a database leaves no new file.
    if (!m_db || !m_coordinateSystemsChanged)
        return;
    CXMLSetting* xml = m_db->GetXmlDBSetting();
    const CXMLElement element = xml->GetElement(xml->GetRootElement(QStringLiteral("Proj")), QStringLiteral("Proj:ProjStorage"));
    xml->WriteElement(element, QStringLiteral("ProjStorage:LastTrans"), m_lastTransform);
    // Keys of a formerly longer list are not removed; the count is what keeps
    // LoadCoordinateSystems from reading them.
    xml->WriteElement(element, QStringLiteral("ProjStorage:Count"), QString::number(m_coordinateSystems.size()));
    for (size_t i = 0; i < m_coordinateSystems.size(); ++i) {
        const CoordinateSystem& cs = m_coordinateSystems[i];
        xml->WriteElement(element, QStringLiteral("ProjStorage:XName-%1").arg(i), cs.x);
        xml->WriteElement(element, QStringLiteral("ProjStorage:YName-%1").arg(i), cs.y);
        xml->WriteElement(element, QStringLiteral("ProjStorage:ProjName-%1").arg(i), cs.name);
        xml->WriteElement(element, QStringLiteral("ProjStorage:ProjParam-%1").arg(i), cs.params);
    }
    xml->Save();
    m_coordinateSystemsChanged = false;
}

QString CDlgGridView::ReadOnlyNotice() const
{
    if (!m_db || !m_db->IsReadOnly())
        return QString();
    // Damage is told before plain write protection, because then some of the values shown as
    // missing may have existed.
    if (m_db->IsDamaged())
        return zr::grid::Text("Read-only: this database file is damaged; values that could not be read show as missing. "
                   "Use \"Save Database as\" to keep what could be read in a new file.",
                   "只读：此数据库文件已损坏，无法读取的数据显示为缺失值。请使用“数据库另存为”把可读取的数据保存到新文件。");
    return zr::grid::Text("Read-only: this database file cannot be written. Use \"Save Database as\" to keep changes elsewhere.",
               "只读：此数据库文件不可写。请使用“数据库另存为”保存到其他文件。");
}

void CDlgGridView::UpdateNotice()
{
    const QString text = ReadOnlyNotice();
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

// The gate in front of changes. On a read-only database it shows a message, so callers ask it
// last, after their silent checks; otherwise the user would be warned about a command that had
// nothing to do.
bool CDlgGridView::CanChange()
{
    if (!m_db)
        return false;
    if (m_db->IsReadOnly()) {
        zr::ZrMessageBox::Warning(ZoralGrid::ReadOnlyMessage(), gridTipCaption(), this);
        return false;
    }
    return true;
}

// The usual way to show a line: FillLineGrid makes it the database's current line, then the notice
// and, if wanted, the open line list follow, and listeners are told last, when the grid is already
// up to date.
void CDlgGridView::RefreshLineView(int line, bool refreshList)
{
    FillLineGrid(line);
    // Damage found by a later read makes the database read-only: say so.
    UpdateNotice();
    if (refreshList && m_lineList)
        m_lineList->RefreshList();
    emit LineViewRefreshed();
}

void CDlgGridView::AddProfileCurve(int channel)
{
    if (!m_db || channel < 0 || channel >= m_db->GetChannelCount())
        return;
    // An ordinary column is requested alone; a column with an array label asks the database for
    // the columns of that array, so that they are drawn together.
    std::vector<int> channels{channel};
    if (ZrLine* line = m_db->GetCurLine()) {
        ZrChannel* ch = line->GetChannel(channel);
        const QString label = ch ? ch->GetChannelArrayLabel() : QString();
        if (!label.isEmpty())
            m_db->GetArChannelIndex(label, channels);
    }
    emit ProfileCurveRequested(channels);
}

// Binds the grid to a line without losing the user's place. Scroll positions, widths, selection
// and current cell are read first, because the new model context would upset them, and are put
// back afterwards as far as the new size allows. An index outside the lines leaves the grid as it
// was.
void CDlgGridView::FillLineGrid(int index)
{
    if (!m_db || index < 0 || index >= m_db->GetLineCount())
        return;
    ZrGridModel* model = m_grid->GridModel();
    const int vScroll = m_grid->verticalScrollBar()->value();
    const int hScroll = m_grid->horizontalScrollBar()->value();
    const QItemSelection oldSelection = m_grid->selectionModel()->selection();
    const QModelIndex oldCurrent = m_grid->currentIndex();
    const int oldRow = oldCurrent.row();
    const int oldColumn = oldCurrent.column();
    std::vector<int> widths;
    // Qt reports width 0 for a hidden column. The default is kept in its place, or the column
    // would have no width when it is shown again.
    for (int j = 0; j < model->columnCount(); ++j)
        widths.push_back(m_grid->isColumnHidden(j) || m_grid->columnWidth(j) <= 0 ? zr::grid::kDefaultColumnWidth
                                                                                : m_grid->columnWidth(j));
    // Painting stays off while model, widths and selection do not match yet; every way out from
    // here has to switch it on again.
    m_grid->setUpdatesEnabled(false);
    m_grid->SetDataBase(m_db.get());
    m_db->SetIndex(index);
    ZrLine* line = m_db->GetLine(index);
    if (!line) {
        m_grid->setUpdatesEnabled(true);
        return;
    }
    // An empty line is shown as it is: looking at a line never adds a point.
    const int k = m_db->GetChannelCount();
    QStringList labels;
    std::vector<bool> protect;
    int hidden = 0;
    for (int j = 0; j < k; ++j) {
        ChannelHead head;
        m_db->GetChannelHead(j, head);
        labels.append(head.arrayLabel);
        protect.push_back(head.protect);
        if (!head.show)
            ++hidden;
    }
    // A size given through SetLayoutScreenSize wins, then the screen of the widget, then the
    // primary screen; 1920 x 1080 serves when there is no screen at all.
    QSize screen(m_screenWidth, m_screenHeight);
    if (screen.width() <= 0 || screen.height() <= 0) {
        const QScreen* s = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        screen = s ? s->size() : QSize(1920, 1080);
    }
    ZrGridModel::Context ctx;
    ctx.db = m_db.get();
    ctx.line = index;
    ctx.map = zr::grid::MappingForLine(*line);
    ctx.channels = k;
    ctx.colours = zr::grid::ColumnColours(labels, protect);
    const int columns = zr::grid::GridColumnCount(k, hidden, screen.width());
    const int rows =
        zr::grid::GridVirtualRows(ctx.map.rows, screen.height(), m_grid->verticalHeader()->defaultSectionSize());
    model->SetContext(ctx, columns, rows);
    for (int j = 0; j < columns; ++j) {
        // Widths are carried over by position, and columns beyond the former count get the
        // default.
        m_grid->setColumnWidth(j, size_t(j) < widths.size() ? widths[size_t(j)] : zr::grid::kDefaultColumnWidth);
        // Columns from k on are filler without a channel; they have no show flag to ask for and
        // stay visible.
        m_grid->setColumnHidden(j, j < k && !m_db->GetShowChannel(j));
    }
    m_grid->AdjustRowHeaderWidth();
    // The layout must be done before the scroll positions are restored: a scroll bar cuts a value
    // to its present range, which would still be that of the previous line.
    m_grid->doItemsLayout();
    m_grid->verticalScrollBar()->setValue(vScroll);
    m_grid->horizontalScrollBar()->setValue(hScroll);
    QItemSelection selection;
    for (const QItemSelectionRange& r : oldSelection) {
        // Old ranges are cut to the new grid. With 30 rows, a selection of rows 10 to 50 becomes
        // 10 to 29, and one that starts at row 40 is dropped.
        const int bottom = std::min(r.bottom(), rows - 1);
        const int right = std::min(r.right(), columns - 1);
        if (r.top() <= bottom && r.left() <= right)
            selection.select(model->index(r.top(), r.left()), model->index(bottom, right));
    }
    // NoUpdate moves the current cell without selecting it, so the selection is decided by the
    // next step alone.
    if (oldRow >= 0 && oldRow < rows && oldColumn >= 0 && oldColumn < columns)
        m_grid->selectionModel()->setCurrentIndex(model->index(oldRow, oldColumn), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_grid->setUpdatesEnabled(true);
    m_grid->RefreshData();
}

bool CDlgGridView::SaveDatabase()
{
    m_newDatabase = false;
    return m_db && m_db->SaveFile();
}

bool CDlgGridView::SaveWithMessage()
{
    if (!m_db)
        return false;
    if (SaveDatabase())
        return true;
    QString text = zr::grid::Text("The database could not be saved.", "数据库保存失败。");
    const QString reason = m_db->GetLastError();
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    if (m_db->IsReadOnly())
        text += QStringLiteral("\n") + zr::grid::Text("Use \"Save Database as\" to save it to another file.",
                                           "请使用“数据库另存为”保存到其他文件。");
    zr::ZrMessageBox::Show(text, gridTipCaption(), QMessageBox::Ok, QMessageBox::Warning, this);
    return false;
}

bool CDlgGridView::SaveDatabaseAs()
{
    if (!m_db)
        return false;
    QString path = zr::ZrFilePicker::GetSaveFileName(zr::grid::Text("Save Database as", "数据库另存为"), m_dbPath,
                                                     zr::grid::Text("Database (*.zdb)", "数据库 (*.zdb)"), this);
    // An empty path means the picker was cancelled, which needs no message.
    if (path.isEmpty())
        return false;
    // "survey" becomes "survey.zdb", while "survey.dat" keeps its own ending.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zdb");
    if (!m_db->SaveAsFile(path)) {
        QString text = zr::grid::Text("The database could not be saved as %1.", "数据库无法另存为 %1。").arg(path);
        const QString reason = m_db->GetLastError();
        if (!reason.isEmpty())
            text += QStringLiteral("\n") + reason;
        zr::ZrMessageBox::Show(text, gridTipCaption(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // The view follows the new file only after the write succeeded. Rows copied earlier carry the
    // old path, so PasteRows refuses them once the path differs.
    m_dbPath = path;
    m_dbName = QFileInfo(path).fileName();
    m_newDatabase = false;
    if (zr::ZrChildFrame* frame = GetParentFrame())
        frame->setWindowTitle(m_dbName);
    // The new file may be writable where the old one was not, so the read-only notice is worked
    // out again.
    UpdateNotice();
    m_grid->RefreshData();
    emit DatabaseFileChanged(m_dbPath, m_dbName);
    return true;
}

void CDlgGridView::DiscardChanges()
{
    if (!m_db)
        return;
    m_db->ResumeDB();
    // The resumed database may have other lines, columns and values, so the line list is refreshed
    // along with the grid.
    RefreshLineView(m_db->GetIndex(), true);
    m_grid->RefreshData();
}

void CDlgGridView::RebuildLineOrder()
{
    m_lineOrder.clear();
    if (!m_db)
        return;
    // The sort has to precede the reading of GetSortLineIndex; m_lineOrder then lists the
    // database's line indices in sorted order.
    m_db->ReSortLine();
    const int n = m_db->GetLineCount();
    m_lineOrder.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i)
        m_lineOrder.push_back(m_db->GetSortLineIndex(i));
}

void CDlgGridView::ShowPreviousLine()
{
    if (!m_db)
        return;
    // Rebuilt every time: a renamed line moves in the order without
    // changing the number of lines.
    RebuildLineOrder();
    const auto it = std::find(m_lineOrder.begin(), m_lineOrder.end(), m_db->GetIndex());
    if (it == m_lineOrder.end() || it == m_lineOrder.begin())
        return;
    RefreshLineView(*(it - 1), true);
}

void CDlgGridView::ShowNextLine()
{
    if (!m_db)
        return;
    RebuildLineOrder();
    const auto it = std::find(m_lineOrder.begin(), m_lineOrder.end(), m_db->GetIndex());
    // The test for end() must come first, since it + 1 may not be formed from it.
    if (it == m_lineOrder.end() || it + 1 == m_lineOrder.end())
        return;
    RefreshLineView(*(it + 1), true);
}

void CDlgGridView::ApplyCoordinateSystem()
{
    if (!m_db)
        return;
    // Both texts start empty, so a pair without an entry, or a missing X or Y column, clears the
    // database's system. That way a system never stays behind from the pair that was current
    // before.
    QString name;
    QString params;
    const int xi = m_db->GetXIndex();
    const int yi = m_db->GetYIndex();
    if (xi >= 0 && yi >= 0 && m_db->GetCurLine()) {
        const QString xName = m_db->GetChannelName(xi);
        const QString yName = m_db->GetChannelName(yi);
        for (const CoordinateSystem& cs : m_coordinateSystems) {
            if (cs.x.compare(xName, Qt::CaseInsensitive) == 0 && cs.y.compare(yName, Qt::CaseInsensitive) == 0) {
                name = cs.name;
                params = cs.params;
                break;
            }
        }
    }
    // Set only when different, so that choosing the same pair again makes no needless change to
    // the database.
    if (m_db->GetProjName() != name)
        m_db->SetProjName(name);
    if (m_db->GetProjParam() != params)
        m_db->SetProjParam(params);
    // Without a system the units stay as they are. Past this point an entry was found, which also
    // means that xi and yi are both 0 or greater.
    if (name.isEmpty() && params.isEmpty())
        return;
    // The X and Y columns take the system's unit: degrees for longitude and
    // latitude, else the length unit of its metres-per-unit factor.
    CProj4ParamAnalysis proj;
    proj.SetProj4String(params);
    QString unit;
    if (proj.GetProjMethod() == 1) {
        unit = CUnitList::degreeName();
    } else if (!proj.to_meter().isEmpty()) {
        bool ok = false;
        double factor = proj.to_meter().trimmed().toDouble(&ok);
        // A factor that cannot be read, or is infinite or NaN, counts as 1, so the unit looked up
        // is that of factor 1.
        if (!ok || !std::isfinite(factor))
            factor = 1.0;
        unit = CUnitList().findUnitnameInProj(factor);
    }
    // Reached with an empty unit when the system is not geographic and names no factor, or when no
    // unit was found for it; the columns then keep their units.
    if (unit.isEmpty())
        return;
    ZrLine* line = m_db->GetCurLine();
    for (int c : {xi, yi}) {
        ZrChannel* ch = line && c < line->GetChannelCount() ? line->GetChannel(c) : nullptr;
        // The unit is compared on the current line's channel, and a channel missing there is
        // treated as different.
        if (!ch || ch->GetChannelUnit() != unit)
            m_db->SetChannelUnit(c, unit);
    }
}

void CDlgGridView::focusInEvent(QFocusEvent* event)
{
    zr::ZrView::focusInEvent(event);
    m_grid->setFocus();
}

void CDlgGridView::OpenLinesList()
{
    // At most one list is open for a view: while m_lineList is set, another request does nothing.
    if (!m_db || m_lineList)
        return;
    CDlgLineList::Open(this, m_grid);
}

void CDlgGridView::DeletePoints()
{
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    int first = 0;
    int last = 0;
    if (!line || !m_grid->GetSelectedRowSpan(first, last) || !CanChange())
        return;
    const ZrGridModel* model = m_grid->GridModel();
    const int from = model->PointOf(first);
    const int lastPoint = model->PointOf(last);
    // PointOf gives a negative value for a row that stands for no point, such as the blank rows
    // below the data.
    if (from < 0 || lastPoint < 0)
        return;
    // Row r owns the points [p(r), p(r) + increment).
    const qint64 end = std::min<qint64>(qint64(lastPoint) + model->GetContext().map.increment, line->GetPointCount());
    if (end <= from)
        return;
    // With 4 points per row, rows starting at points 4 and 8 in a line of 10 points give end =
    // min(8 + 4, 10) = 10, and the 6 points 4 to 9 are deleted.
    line->DeleteRow(from, int(end - from));
    // Cleared before the refresh, because FillLineGrid would otherwise restore the selection on
    // the rows that have moved up into the gap.
    m_grid->clearSelection();
    RefreshLineView(m_db->GetIndex(), true);
}

void CDlgGridView::CopyRows()
{
    RowClipboard& clip = SharedRowClipboard();
    clip.source = m_dbPath;
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    int first = 0;
    int last = 0;
    if (!line || !m_grid->GetSelectedRowSpan(first, last))
        return;
    const int k = line->GetChannelCount();
    // Multiplied in 64 bits, as the product can exceed an int. With 5 channels 2,000,000 rows are
    // exactly 10 million values and still pass; with 6 channels they are refused.
    if (qint64(last - first + 1) * std::max(1, k) > kMaxRowClipboardCells) {
        zr::ZrMessageBox::Warning(zr::grid::Text("Too many rows are selected to copy (more than 10 million values).",
                                      "选择的行太多（超过一千万个数值），无法复制。"),
                                  gridTipCaption(), this);
        return;
    }
    clip.rows.clear();
    const ZrGridModel* model = m_grid->GridModel();
    for (int r = first; r <= last; ++r) {
        const int p = model->PointOf(r);
        QStringList texts;
        for (int j = 0; j < k; ++j) {
            ZrChannel* ch = line->GetChannel(j);
            // A missing channel or point adds an empty text instead of nothing, so that a text's
            // position in the row stays its column index for PasteRows.
            texts.append(ch && p >= 0 ? ch->GetData(p, false) : QString());
        }
        clip.rows.push_back(std::move(texts));
    }
}

void CDlgGridView::PasteRows()
{
    const RowClipboard& clip = SharedRowClipboard();
    if (!m_db)
        return;
    // The rows fit only the database they came from: its file, not just a
    // file of the same name in another folder.
    if (clip.source.isEmpty() || clip.source != m_dbPath) {
        zr::ZrMessageBox::Show(zr::grid::Text("It cannot copy data from different database.", "不能从不同的数据库复制数据。"),
                               gridTipCaption(), QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }
    ZrLine* line = m_db->GetCurLine();
    if (!line || clip.rows.empty() || !CanChange())
        return;
    int first = 0;
    int last = 0;
    // Without a selection the rows go in from the top of the line.
    if (!m_grid->GetSelectedRowSpan(first, last))
        first = 0;
    const ZrGridModel* model = m_grid->GridModel();
    // Pasting overwrites existing points and adds none. Five copied rows pasted at row 8 of 10
    // data rows fill rows 8 and 9; a start below the data gives 0 or a negative number, and the
    // loop does not run.
    const int rows = std::min<qint64>(qint64(clip.rows.size()), qint64(model->DataRows()) - first);
    const int columns = std::min<qint64>(line->GetChannelCount(), clip.rows.front().size());
    for (int i = 0; i < rows; ++i) {
        const int p = model->PointOf(first + i);
        if (p < 0)
            continue;
        const QStringList& texts = clip.rows[size_t(i)];
        for (int j = 0; j < columns && j < texts.size(); ++j) {
            ZrChannel* ch = line->GetChannel(j);
            // Columns are matched by position, and protected ones are passed over without stopping
            // the rest of the row.
            if (ch && !ch->GetChannelProtect())
                ch->SetData(p, texts[j]);
        }
    }
    RefreshLineView(m_db->GetIndex(), true);
}

void CDlgGridView::SetCoordinateColumn(bool x)
{
    const int c = m_grid->CurrentColumn();
    if (!m_db || c < 0 || c >= m_db->GetChannelCount() || !CanChange())
        return;
    // A column can hold only one coordinate role, so it is taken out of Z, and below out of the
    // opposite axis, before it gets the new one.
    if (m_db->GetZIndex() == c)
        m_db->SetZIndex(-1);
    if (x) {
        if (m_db->GetYIndex() == c)
            m_db->SetYIndex(-1);
        m_db->SetXIndex(c);
    } else {
        if (m_db->GetXIndex() == c)
            m_db->SetXIndex(-1);
        m_db->SetYIndex(c);
    }
    // The pair has changed, so the system remembered for the new pair replaces the old one, or
    // none does.
    ApplyCoordinateSystem();
    m_grid->RefreshData();
}

void CDlgGridView::SetMainColumn(bool set)
{
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!line || !CanChange())
        return;
    const int master = line->GetLineMasterSample();
    if (set) {
        const int c = m_grid->CurrentColumn();
        if (c < 0 || c >= line->GetChannelCount() || master == c)
            return;
        // A line has one main column at a time: the old one is cancelled before the new one is
        // set. Choosing the present one again was already turned away above.
        if (master >= 0)
            m_db->CancleMasterSample();
        m_db->SetMasterSample(c);
    } else {
        if (master < 0)
            return;
        m_db->CancleMasterSample();
    }
    RefreshLineView(m_db->GetIndex(), true);
}

void CDlgGridView::DeleteColumn()
{
    const int c = m_grid->CurrentColumn();
    if (!m_db || c < 0 || c >= m_db->GetChannelCount() || m_db->GetProtected(c) || !CanChange())
        return;
    m_db->DeleteChannel(c);
    // The deleted column may have been X or Y, so the system is looked up again before the grid is
    // rebuilt.
    ApplyCoordinateSystem();
    RefreshLineView(m_db->GetIndex(), true);
}

void CDlgGridView::DeleteAllColumns()
{
    if (!m_db || m_db->IsExistProtectLine() || !CanChange())
        return;
    m_db->DeleteChannelAll();
    m_db->SetIndex(0);
    // With the columns gone the X and Y indices would point at nothing. Setting them to -1 also
    // makes ApplyCoordinateSystem clear the name and parameters.
    m_db->SetXIndex(-1);
    m_db->SetYIndex(-1);
    ApplyCoordinateSystem();
    RefreshLineView(m_db->GetIndex(), true);
}

void CDlgGridView::ShowColumnList()
{
    const int c = m_grid->CurrentColumn();
    if (!m_db)
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    // Without a current column the popup is placed at the first one.
    const int column = std::max(0, c);
    const QRect local(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
    // The header works in its own viewport's coordinates, while the popup's place is given in
    // screen coordinates.
    const QRect cell(header->viewport()->mapToGlobal(local.topLeft()), local.size());
    zr::ShowColumnListPopup(*this, cell, mapToGlobal(QPoint(0, 250)).y());
}

// Returns whether the view knows the command; whether it may run is passed back in `state`. A
// false result leaves `state` untouched, so the caller can ask elsewhere.
bool CDlgGridView::OnUpdateCommand(int id, zr::ZrCommandState& state)
{
    using namespace zr::gridcmd;
    if (!IsSpreadsheetCommand(id))
        return false;
    if (IsLaterTool(id) || !m_db) {
        state.enabled = false;
        return true;
    }
    const bool readOnly = m_db->IsReadOnly();
    ZrLine* line = m_db->GetCurLine();
    const int k = m_db->GetChannelCount();
    const int c = m_grid->CurrentColumn();
    // `c < k` keeps out the filler columns to the right of the data, which can hold the cursor but
    // have no channel.
    const bool column = line && c >= 0 && c < k;
    switch (id) {
    case kSave:
    case kSaveDatabase:
    case kSaveDatabaseAs:
    case kLinesList:
        // Saving stays enabled on a read-only database: SaveWithMessage then explains the failure
        // and points to saving under another name.
        state.enabled = true;
        break;
    case kCopy:
        state.enabled = line != nullptr;
        break;
    case kCopyRow:
        state.enabled = line != nullptr && k > 0;
        break;
    case kPreviousLine:
    case kNextLine:
        state.enabled = m_db->GetLineCount() > 1;
        break;
    case kDiscardChanges:
        state.enabled = m_db->IsModified();
        break;
    case kOrganize:
        state.enabled = !readOnly && !m_dbPath.isEmpty();
        break;
    case kCut:
    case kDelete:
    case kPaste:
    case kClear:
    case kAddPoint:
        state.enabled = !readOnly && line && k > 0;
        break;
    case kDeletePoint:
        state.enabled = !readOnly && line && k > 0 && m_grid->GridModel()->DataRows() > 0;
        break;
    case kPasteRow:
        // Only the presence of rows is tested here; whether they come from this file is checked by
        // PasteRows, which can tell the user why it refuses.
        state.enabled = !readOnly && line && !SharedRowClipboard().rows.empty();
        break;
    case kNewColumn:
    case kAddArrayUnit:
    case kProtectAll:
    case kUnprotectAll:
    case kHideAllColumns:
    case kDisplayAllColumns:
        state.enabled = !readOnly;
        break;
    case kDisplayColumn:
        state.enabled = k > 0;
        break;
    case kDeleteAllColumns:
        state.enabled = !readOnly && k > 0 && !m_db->IsExistProtectLine();
        break;
    case kEditColumn:
    case kDeleteColumn:
    case kSetX:
    case kSetY:
        state.enabled = !readOnly && column && !m_db->GetProtected(c);
        break;
    case kSetMainColumn:
        state.enabled = !readOnly && column && line->GetLineMasterSample() != c;
        break;
    case kCancelMainColumn:
        state.enabled = !readOnly && line && line->GetLineMasterSample() >= 0;
        break;
    case kInsertColumn:
    case kProtectColumn:
    case kUnprotectColumn:
    case kHideColumn:
        state.enabled = !readOnly && column;
        break;
    case kDrawProfile:
    case kRemoveProfile:
        // Only where a window holds profile panes to draw in.
        state.enabled = column && isSignalConnected(QMetaMethod::fromSignal(&CDlgGridView::ProfileCurveRequested));
        break;
    default:
        // A tool hooked in from elsewhere checks its own conditions.
        state.enabled = HasViewTool(id);
        break;
    }
    return true;
}

// Runs a command and returns whether it was handled. The conditions are tested again here or in
// the called methods, so a command is not carried out merely because no one asked OnUpdateCommand
// before.
bool CDlgGridView::OnCommand(int id)
{
    using namespace zr::gridcmd;
    if (!IsSpreadsheetCommand(id) || IsLaterTool(id))
        return false;
    // Without a database the command still counts as handled, so that it is not offered elsewhere.
    if (!m_db)
        return true;
    const int c = m_grid->CurrentColumn();
    const bool column = c >= 0 && c < m_db->GetChannelCount();
    switch (id) {
    case kSave:
    case kSaveDatabase:
        SaveWithMessage();
        break;
    case kSaveDatabaseAs:
        SaveDatabaseAs();
        break;
    case kDiscardChanges:
        DiscardChanges();
        break;
    case kLinesList:
        OpenLinesList();
        break;
    case kCut:
    case kDelete:
        m_grid->Cut();
        break;
    case kCopy:
        m_grid->Copy();
        break;
    case kPaste:
        m_grid->Paste();
        break;
    case kClear:
        m_grid->ClearCells(true);
        break;
    case kOrganize:
        // CanChange reports a read-only database itself, so only a failure of ClearUp needs the
        // second message.
        if (CanChange() && !m_db->ClearUp())
            zr::ZrMessageBox::Warning(m_db->GetLastError(), gridTipCaption(), this);
        break;
    case kEditColumn:
        if (column && !m_db->GetProtected(c) && CanChange())
            zr::RunColumnEdit(*this, c);
        break;
    case kNewColumn:
        if (CanChange())
            zr::RunNewColumn(*this);
        break;
    case kInsertColumn:
        if (column && CanChange())
            zr::RunInsertColumn(*this, c);
        break;
    case kDrawProfile:
        if (column)
            AddProfileCurve(c);
        break;
    case kRemoveProfile:
        if (column)
            emit ProfileCurveRemovalRequested(c);
        break;
    case kAddArrayUnit:
        if (CanChange())
            zr::RunAddArrayUnit(*this);
        break;
    case kDisplayColumn:
        ShowColumnList();
        break;
    case kSetMainColumn:
        SetMainColumn(true);
        break;
    case kCancelMainColumn:
        SetMainColumn(false);
        break;
    case kDeleteColumn:
        DeleteColumn();
        break;
    case kDeleteAllColumns:
        DeleteAllColumns();
        break;
    case kProtectColumn:
    case kUnprotectColumn:
        if (column && CanChange()) {
            m_db->SetChannelProtect(c, id == kProtectColumn ? 1 : 0);
            RefreshLineView(m_db->GetIndex(), true);
        }
        break;
    case kProtectAll:
    case kUnprotectAll:
        if (CanChange()) {
            m_db->SetProtectedAll(id == kProtectAll ? 1 : 0);
            RefreshLineView(m_db->GetIndex(), true);
        }
        break;
    case kHideColumn:
        if (column && CanChange()) {
            m_db->SetChannelShow(c, false);
            // The flag alone hides nothing on the screen; FillLineGrid reads it for each column
            // and sets the grid's hidden state.
            RefreshLineView(m_db->GetIndex(), true);
        }
        break;
    case kHideAllColumns:
    case kDisplayAllColumns:
        if (CanChange()) {
            m_db->SetShowChannelAll(id == kDisplayAllColumns ? 1 : 0);
            RefreshLineView(m_db->GetIndex(), true);
        }
        break;
    case kSetX:
    case kSetY:
        SetCoordinateColumn(id == kSetX);
        break;
    case kAddPoint:
        if (ZrLine* line = m_db->GetCurLine(); line && CanChange()) {
            line->AddRow();
            RefreshLineView(m_db->GetIndex(), true);
        }
        break;
    case kDeletePoint:
        DeletePoints();
        break;
    case kCopyRow:
        CopyRows();
        break;
    case kPasteRow:
        PasteRows();
        break;
    case kPreviousLine:
        ShowPreviousLine();
        break;
    case kNextLine:
        ShowNextLine();
        break;
    default:
        // Commands without a case belong to tools hooked in from elsewhere, and their result
        // decides whether the command was handled.
        return RunViewTool(id, *this);
    }
    return true;
}
