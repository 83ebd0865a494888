/*
 * Builds two dialogs over the columns of a database's current line. Both first select the
 * database's own current columns and turn to the positions saved with the database only for an
 * axis that has none. On OK each checks its lists, changes the database and saves the list
 * positions for the next time. They share the coordinate storage of the view: the first dialog
 * looks up the system of an X/Y pair there, the second runs the chooser and records the result.
 */
#include "coords/tools/CDlgProjCoordSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "coords/tools/ProjStorage.h"
#include "database/CDlgGridView.h"
#include "libs/linedb/ZrDataBase.h"

using namespace zr::coords;

namespace {

// The label is made without a parent; it gets the dialog as its parent when the form layout
// holding it becomes part of the dialog's layout.
QLabel* SettingsLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// Position -1 is accepted and clears the selection, which is how "no current column" is shown. A
// position past the end, such as 7 in a list of 5, leaves the selection as it was.
void SelectIfListed(QComboBox* box, int position)
{
    if (position >= -1 && position < box->count())
        box->setCurrentIndex(position);
}

} // namespace

// ---- CDlgProjCurCoordSetting ------------------------------------------------

CDlgProjCurCoordSetting::CDlgProjCurCoordSetting(CDlgGridView& view)
    : CZoralDialogEx(&view), m_view(view), m_db(*view.GetDataBase()), m_storage(ViewProjStorage(view))
{
    setWindowTitle(Tr("Specify Current Coordinate Column", "指定当前坐标列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\SpecifyCurrentCoordinateColumn.htm"));
    // The lists take the column names in this order, and OnOK passes a list position straight on
    // as a column index. Sorting or filtering the names would make the dialog set the wrong
    // columns.
    const QStringList names = CurrentLineColumns(m_db);
    m_x = MakeColumnList(this, 1015, names, false, Tr("The column of east coordinates", "东向坐标所在列"));
    m_y = MakeColumnList(this, 1023, names, false, Tr("The column of north coordinates", "北向坐标所在列"));
    m_z = MakeColumnList(this, 1038, {}, false, Tr("The column of the property shown with the points; None for none",
                                                     "与测点一同显示的属性列；无则选“None”"));
    // "None" takes position 0 of the Z list, so each column sits one place later than its index:
    // column 4 is at position 5. Without a current line this list gets no entries.
    if (m_db.GetCurLine()) {
        m_z->addItem(QStringLiteral("None"));
        m_z->addItems(names);
    }
    auto* form = new QFormLayout;
    form->addRow(SettingsLabel(Tr("Current X (Easting)", "当前X（东向）"), m_x), m_x);
    form->addRow(SettingsLabel(Tr("Current Y(Northing)", "当前Y（北向）"), m_y), m_y);
    form->addRow(SettingsLabel(Tr("Current Z(Property)", "当前Z（属性）"), m_z), m_z);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeButtons(this, Tr("OK", "确定"), Tr("Make these the current coordinate columns",
                                                                "设为当前坐标列"),
                                  [this] { OnOK(); }));
    // Without a current line there are no columns to select, so neither the database's indexes nor
    // the saved positions are applied.
    if (!m_db.GetCurLine())
        return;
    SelectIfListed(m_x, m_db.GetXIndex());
    SelectIfListed(m_y, m_db.GetYIndex());
    // The added 1 makes room for "None": an index of -1, no Z column, selects position 0. OnOK
    // subtracts it again.
    SelectIfListed(m_z, m_db.GetZIndex() + 1);
    // Has to follow the selections above, since it replaces them only for an axis without a
    // current column.
    LoadSettings();
}

// Each saved position is checked against the present length of its list, because the current line
// may have other columns than when it was saved. Without a usable position the selection stays.
void CDlgProjCurCoordSetting::LoadSettings()
{
    CoordSettings s(m_db, QStringLiteral("Coordinate:SettingXYZ"));
    // A database that has a current column for an axis keeps it.
    if (m_db.GetXIndex() < 0)
        if (auto p = s.Position(QStringLiteral("SettingXYZ:Xchannel"), m_x->count()))
            m_x->setCurrentIndex(*p);
    if (m_db.GetYIndex() < 0)
        if (auto p = s.Position(QStringLiteral("SettingXYZ:Ychannel"), m_y->count()))
            m_y->setCurrentIndex(*p);
    if (m_db.GetZIndex() < 0)
        if (auto p = s.Position(QStringLiteral("SettingXYZ:Zchannel"), m_z->count()))
            m_z->setCurrentIndex(*p);
}

// Saves list positions, not names, under the keys LoadSettings reads. The Z position includes the
// "None" entry: X column 2, Y column 3 and Z column 4 are saved as 2, 3 and 5. LoadSettings
// therefore sets it without adding 1.
void CDlgProjCurCoordSetting::SaveSettings()
{
    CoordSettings s(m_db, QStringLiteral("Coordinate:SettingXYZ"));
    s.Write(QStringLiteral("SettingXYZ:Xchannel"), QString::number(m_x->currentIndex()));
    s.Write(QStringLiteral("SettingXYZ:Ychannel"), QString::number(m_y->currentIndex()));
    s.Write(QStringLiteral("SettingXYZ:Zchannel"), QString::number(m_z->currentIndex()));
    s.Save();
}

bool CDlgProjCurCoordSetting::OnOK()
{
    // The checks are collected anew for each attempt; otherwise a second click after a failed
    // check would add the same lists again.
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true);
    AddCheckComboBox(m_y, kTextNotEmpty, true);
    AddCheckComboBox(m_z, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    m_db.SetXIndex(m_x->currentIndex());
    m_db.SetYIndex(m_y->currentIndex());
    // "None" at position 0 becomes -1, and position 5 becomes column 4.
    m_db.SetZIndex(m_z->currentIndex() - 1);
    // The storage is searched by column names, not by positions. For a pair it does not know, the
    // database keeps its present system name and parameters.
    const int found = m_storage.Find(m_x->currentText(), m_y->currentText());
    if (found >= 0) {
        const ProjStorageEntry e = m_storage.GetAt(found);
        m_db.SetProjName(e.ProjName);
        m_db.SetProjParam(e.ProjParam);
    }
    SaveSettings();
    accept();
    return true;
}

// ---- CDlgProjGeoreferCoordSetting ---------------------------------------------

CDlgProjGeoreferCoordSetting::CDlgProjGeoreferCoordSetting(CDlgGridView& view)
    : CZoralDialogEx(&view), m_view(view), m_db(*view.GetDataBase()), m_storage(ViewProjStorage(view)),
      m_choose(DefaultSystemChooser())
{
    setWindowTitle(Tr("Coordinate System Settings", "坐标系设置"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\CoordinateSystemSettings.htm"));
    const QStringList names = CurrentLineColumns(m_db);
    m_x = MakeColumnList(this, 1015, names, false, Tr("The column of east coordinates", "东向坐标所在列"));
    m_y = MakeColumnList(this, 1023, names, false, Tr("The column of north coordinates", "北向坐标所在列"));
    m_apply = MakeColumnList(this, 1040, {Tr("Yes", "是"), Tr("No", "否")}, false,
                             Tr("Also make this pair and its system the current coordinates",
                                  "同时将此坐标列及其坐标系设为当前坐标"));
    // "Yes" is the choice until LoadSettings finds a saved one. OnOK tests for position 0 and the
    // position is what gets saved, so the order of the two entries matters.
    m_apply->setCurrentIndex(0);
    auto* form = new QFormLayout;
    form->addRow(SettingsLabel(Tr("X (East) Coordinate Column", "X（东向）坐标列"), m_x), m_x);
    form->addRow(SettingsLabel(Tr("Y (North) Coordinate Column", "Y（北向）坐标列"), m_y), m_y);
    form->addRow(SettingsLabel(Tr("Apply to the Current Coordinate Column", "应用于当前坐标列"), m_apply), m_apply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeButtons(this, Tr("Set Coordinate System", "设置坐标系"),
                                  Tr("Choose the coordinate system of these columns", "选择这两列的坐标系"),
                                  [this] { OnOK(); }));
    if (!m_db.GetCurLine())
        return;
    SelectIfListed(m_x, m_db.GetXIndex());
    SelectIfListed(m_y, m_db.GetYIndex());
    LoadSettings();
}

// X and Y follow the saved positions only when the database has no current column for them. The
// Yes/No choice has no counterpart in the database, so its saved position is applied whenever
// there is one.
void CDlgProjGeoreferCoordSetting::LoadSettings()
{
    CoordSettings s(m_db, QStringLiteral("Coordinate:CoordinateSystem"));
    if (m_db.GetXIndex() < 0)
        if (auto p = s.Position(QStringLiteral("CoordinateSystem:Xchannel"), m_x->count()))
            m_x->setCurrentIndex(*p);
    if (m_db.GetYIndex() < 0)
        if (auto p = s.Position(QStringLiteral("CoordinateSystem:Ychannel"), m_y->count()))
            m_y->setCurrentIndex(*p);
    if (auto p = s.Position(QStringLiteral("CoordinateSystem:SelectCur"), m_apply->count()))
        m_apply->setCurrentIndex(*p);
}

// Uses its own group of settings, so the columns remembered here do not mix with those of
// CDlgProjCurCoordSetting.
void CDlgProjGeoreferCoordSetting::SaveSettings()
{
    CoordSettings s(m_db, QStringLiteral("Coordinate:CoordinateSystem"));
    s.Write(QStringLiteral("CoordinateSystem:Xchannel"), QString::number(m_x->currentIndex()));
    s.Write(QStringLiteral("CoordinateSystem:Ychannel"), QString::number(m_y->currentIndex()));
    s.Write(QStringLiteral("CoordinateSystem:SelectCur"), QString::number(m_apply->currentIndex()));
    s.Save();
}

// Runs in a fixed order: check, choose, store, apply, save. Until the chooser returns a system
// nothing has been written, so a failed check or a cancel leaves storage, database and settings as
// they were.
bool CDlgProjGeoreferCoordSetting::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true);
    AddCheckComboBox(m_y, kTextNotEmpty, true);
    AddCheckComboBox(m_apply, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const QString xName = m_x->currentText();
    const QString yName = m_y->currentText();
    const ProjStorageEntry stored = m_storage.GetAt(m_storage.Find(xName, yName));
    zr::CoordSystemChooserOptions options;
    options.xName = xName;
    options.yName = yName;
    // An empty chooser function counts as a cancel. Otherwise the chooser opens on the system
    // stored for this pair and shows the two column names.
    const auto chosen = m_choose ? m_choose({stored.ProjName, stored.ProjParam}, options, this) : std::nullopt;
    if (!chosen)
        return false;
    m_storage.Set({xName, yName, chosen->name, chosen->proj4});
    // Saved now rather than when the window closes: a crash keeps it.
    CommitViewProjStorage(m_view);
    // Position 0 is "Yes". With "No" the pair's system is still stored, but the database keeps its
    // current columns and system. The columns and the system are set together, so that the current
    // system belongs to the current pair.
    if (m_apply->currentIndex() == 0) {
        m_db.SetXIndex(m_x->currentIndex());
        m_db.SetYIndex(m_y->currentIndex());
        m_db.SetProjName(chosen->name);
        m_db.SetProjParam(chosen->proj4);
    }
    // Saved for either answer, so the Yes/No choice itself is also remembered.
    SaveSettings();
    accept();
    return true;
}
