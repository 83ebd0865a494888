/*
 * Serves both directions of the local conversion with one class, where m_geoToLocal selects the
 * titles, labels, default columns and settings keys. The constructor builds the widgets, fills the
 * unit list and then presets the columns, with LoadSettings as the last step. OnOK passes through
 * the control checks, then CheckLocalReference, and only then fills a LocalRequest completely and
 * runs RunLocalConversion. The unit travels as a name in the dialog and becomes a factor just
 * before the run.
 */
#include "coords/tools/CDlgProjLocal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "coords/tools/ZrCoordTools.h"
#include "database/CDlgGridView.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using namespace zr::coords;

namespace {

QLineEdit* MakeLocalEdit(QWidget* parent, int id, const QString& tooltip)
{
    auto* edit = new QLineEdit(parent);
    edit->setToolTip(tooltip);
    CZoralDialogEx::SetControlId(edit, id);
    return edit;
}

QLabel* LocalLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The two derived classes only supply the flag. It is constant for the dialog's lifetime, so the
// labels chosen here and the keys used later always belong to the same direction.
CDlgProjLocalBase::CDlgProjLocalBase(CDlgGridView& view, bool geoToLocal)
    : CZoralDialogEx(&view), m_db(*view.GetDataBase()), m_geoToLocal(geoToLocal),
      m_progress(zr::FrameToolProgress())
{
    if (geoToLocal) {
        setWindowTitle(Tr("Lon/Lat -> X/Y", "经纬度 -> X/Y"));
        SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\LongitudeAndLatitudetoXYCoordinates.htm"));
    } else {
        setWindowTitle(Tr("X/Y -> Lon/Lat", "X/Y -> 经纬度"));
        SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\XYCoordinatestoLongitudeAndLatitude.htm"));
    }
    const QStringList names = CurrentLineColumns(m_db);
    // Added only to the tooltips of the two editable output boxes, since the input lists accept
    // existing columns alone.
    const QString newTip = Tr("; a new name adds a column", "；输入新名称将新建列");
    m_inX = MakeColumnList(this, 1015, names, false,
                           geoToLocal ? Tr("The longitude column", "经度列") : Tr("The local X column", "局部X列"));
    m_inY = MakeColumnList(this, 1023, names, false,
                           geoToLocal ? Tr("The latitude column", "纬度列") : Tr("The local Y column", "局部Y列"));
    m_outX = MakeColumnList(this, 1041, names, true,
                            (geoToLocal ? Tr("Column for the local X", "局部X结果列")
                                        : Tr("Column for the longitude", "经度结果列")) + newTip);
    m_outY = MakeColumnList(this, 1047, names, true,
                            (geoToLocal ? Tr("Column for the local Y", "局部Y结果列")
                                        : Tr("Column for the latitude", "纬度结果列")) + newTip);
    m_unit = MakeColumnList(this, 1099, {}, false, Tr("The length unit of the local coordinates", "局部坐标的长度单位"));
    m_refX = MakeLocalEdit(this, 1091, Tr("Local X of the reference point", "参考点的局部X"));
    m_refY = MakeLocalEdit(this, 1185, Tr("Local Y of the reference point", "参考点的局部Y"));
    m_azimuth = MakeLocalEdit(this, 1223, Tr("Azimuth of the local Y axis in degrees, clockwise from north (0-360)",
                                          "局部Y轴方位角（度），自北顺时针（0～360）"));
    m_refLon = MakeLocalEdit(this, 1240, Tr("Longitude of the reference point in degrees", "参考点经度（度）"));
    m_refLat = MakeLocalEdit(this, 1250, Tr("Latitude of the reference point in degrees", "参考点纬度（度）"));

    auto* columns = new QGroupBox(Tr("Coordinate Column Settings", "坐标列设置"), this);
    // This form is created on its group box, so the labels made without a parent are adopted as
    // soon as their row is added.
    auto* cf = new QFormLayout(columns);
    cf->addRow(LocalLabel(geoToLocal ? Tr("Longitude Column", "经度列") : Tr("X Column", "X列"), m_inX), m_inX);
    cf->addRow(LocalLabel(geoToLocal ? Tr("Latitude Column", "纬度列") : Tr("Y Column", "Y列"), m_inY), m_inY);
    cf->addRow(LocalLabel(geoToLocal ? Tr("Output X Column", "输出X列") : Tr("Output Longitude Column", "输出经度列"), m_outX),
               m_outX);
    cf->addRow(LocalLabel(geoToLocal ? Tr("Output Y Column", "输出Y列") : Tr("Output Latitude Column", "输出纬度列"), m_outY),
               m_outY);
    auto* params = new QGroupBox(Tr("Conversion Parameter Settings", "转换参数设置"), this);
    auto* pf = new QFormLayout(params);
    pf->addRow(LocalLabel(Tr("X of Reference Point", "参考点X"), m_refX), m_refX);
    pf->addRow(LocalLabel(Tr("Y of Reference Point", "参考点Y"), m_refY), m_refY);
    pf->addRow(LocalLabel(Tr("Unit of Length", "长度单位"), m_unit), m_unit);
    pf->addRow(LocalLabel(Tr("Y Direction", "Y方向"), m_azimuth), m_azimuth);
    pf->addRow(LocalLabel(geoToLocal ? Tr("Lon of Reference Point", "参考点经度")
                                : Tr("Longitude of Reference Point", "参考点经度"),
                     m_refLon),
               m_refLon);
    pf->addRow(LocalLabel(geoToLocal ? Tr("Lat of Reference Point", "参考点纬度")
                                : Tr("Latitude of Reference Point", "参考点纬度"),
                     m_refLat),
               m_refLat);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(columns);
    layout->addWidget(params);
    layout->addWidget(MakeButtons(this, Tr("OK", "确定"), Tr("Convert the columns of the selected lines",
                                                                "转换所选测线的坐标列"),
                                  [this] { OnOK(); }));

    // The units must be listed before LoadSettings runs, because the saved unit is a position
    // checked against this list's count.
    const CUnitList units;
    for (const ZrUnit& u : units.lengthUnits())
        m_unit->addItem(u.name);
    // Selects the first unit as the default, or nothing if the list is empty; the unit box then
    // has no text and OnOK checks it for one.
    m_unit->setCurrentIndex(m_unit->count() > 0 ? 0 : -1);
    // The database presets and the saved settings need a current line. Without one, the dialog
    // keeps the bare defaults set up to here.
    if (!m_db.GetCurLine())
        return;
    // A match by name makes sense only on the way back, where the inputs are the X and Y columns.
    // On the way in the inputs are longitude and latitude.
    if (!geoToLocal) {
        const int x = LastNamed(names, QStringLiteral("X"));
        const int y = LastNamed(names, QStringLiteral("Y"));
        if (x >= 0)
            m_inX->setCurrentIndex(x);
        if (y >= 0)
            m_inY->setCurrentIndex(y);
    }
    // The database's current columns are the local pair: the outputs of the
    // way in, the inputs of the way back.
    QComboBox* firstX = geoToLocal ? m_outX : m_inX;
    QComboBox* firstY = geoToLocal ? m_outY : m_inY;
    // A valid current column replaces the match by name. An index of -1, or one past the end of
    // the list, leaves the box alone.
    if (m_db.GetXIndex() >= 0 && m_db.GetXIndex() < firstX->count())
        firstX->setCurrentIndex(m_db.GetXIndex());
    if (m_db.GetYIndex() >= 0 && m_db.GetYIndex() < firstY->count())
        firstY->setCurrentIndex(m_db.GetYIndex());
    LoadSettings();
}

// Gives each direction its own set of keys: Key("unitRef") is "GeoToProj:unitRef" on the way in
// and "ProjToGeo:unitRef" on the way back. The prefix has to agree with the element chosen in
// LoadSettings and SaveSettings.
QString CDlgProjLocalBase::Key(const char* name) const
{
    return (m_geoToLocal ? QStringLiteral("GeoToProj:") : QStringLiteral("ProjToGeo:")) + QLatin1String(name);
}

void CDlgProjLocalBase::LoadSettings()
{
    CoordSettings s(m_db, m_geoToLocal ? QStringLiteral("Coordinate:GeoToProj") : QStringLiteral("Coordinate:ProjToGeo"));
    // On the way in the database's current columns are outputs, so the saved inputs can be
    // restored freely. On the way back they are the inputs, and a saved position counts only if
    // the database has no current column for that axis.
    if (m_geoToLocal || m_db.GetXIndex() < 0)
        if (auto p = s.Position(Key("inXchannel"), m_inX->count()))
            m_inX->setCurrentIndex(*p);
    if (m_geoToLocal || m_db.GetYIndex() < 0)
        if (auto p = s.Position(Key("inYchannel"), m_inY->count()))
            m_inY->setCurrentIndex(*p);
    // Unlike the inputs, a saved output name wins over the database's current column on the way
    // in. Only the edit text is replaced, which is enough because OnOK reads the text and not the
    // index.
    const QString outX = s.Read(Key("outXchannel"));
    if (!outX.isEmpty())
        m_outX->setEditText(outX);
    const QString outY = s.Read(Key("outYchannel"));
    if (!outY.isEmpty())
        m_outY->setEditText(outY);
    if (auto p = s.Position(Key("unitRef"), m_unit->count()))
        m_unit->setCurrentIndex(*p);
    // The reference fields have no earlier preset to protect, so the stored text is set without a
    // test for empty.
    m_refX->setText(s.Read(Key("xRef")));
    m_refY->setText(s.Read(Key("yRef")));
    m_azimuth->setText(s.Read(Key("azimuthRef")));
    m_refLon->setText(s.Read(Key("longRef")));
    m_refLat->setText(s.Read(Key("latRef")));
}

// Reached only after a completed conversion. Element and keys mirror LoadSettings, so a field
// added to one must be added to the other.
void CDlgProjLocalBase::SaveSettings()
{
    CoordSettings s(m_db, m_geoToLocal ? QStringLiteral("Coordinate:GeoToProj") : QStringLiteral("Coordinate:ProjToGeo"));
    s.Write(Key("inXchannel"), QString::number(m_inX->currentIndex()));
    s.Write(Key("inYchannel"), QString::number(m_inY->currentIndex()));
    s.Write(Key("outXchannel"), m_outX->currentText());
    s.Write(Key("outYchannel"), m_outY->currentText());
    s.Write(Key("unitRef"), QString::number(m_unit->currentIndex()));
    // The reference values are written as typed, not as parsed numbers, so "120.50" comes back as
    // "120.50" and loses no digits to formatting.
    s.Write(Key("xRef"), m_refX->text());
    s.Write(Key("yRef"), m_refY->text());
    s.Write(Key("azimuthRef"), m_azimuth->text());
    s.Write(Key("longRef"), m_refLon->text());
    s.Write(Key("latRef"), m_refLat->text());
    s.Save();
}

bool CDlgProjLocalBase::OnOK()
{
    ClearCheckSet();
    for (QComboBox* box : {m_inX, m_inY, m_outX, m_outY, m_unit})
        AddCheckComboBox(box, kTextNotEmpty, true);
    for (QLineEdit* edit : {m_refX, m_refY, m_azimuth, m_refLon, m_refLat})
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;
    LocalRequest request;
    request.geoToLocal = m_geoToLocal;
    request.refX = m_refX->text().trimmed().toDouble();
    request.refY = m_refY->text().trimmed().toDouble();
    request.azimuth = m_azimuth->text().trimmed().toDouble();
    request.refLongitude = m_refLon->text().trimmed().toDouble();
    request.refLatitude = m_refLat->text().trimmed().toDouble();
    // An empty result means the reference is acceptable; any other text is the message for the
    // user. This comes before the run, so a refused reference leaves the columns untouched.
    const QString problem = CheckLocalReference(request.refLongitude, request.refLatitude, request.azimuth);
    if (!problem.isEmpty()) {
        zr::ZrMessageBox::Show(problem, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // Inputs are taken as listed, while typed output names lose outer spaces so that "Lon " and
    // "Lon" address one column.
    request.inX = m_inX->currentText();
    request.inY = m_inY->currentText();
    request.outX = m_outX->currentText().trimmed();
    request.outY = m_outY->currentText().trimmed();
    // The factor is looked up by the unit's displayed name, the same name the constructor took
    // from CUnitList.
    request.unitFactor = CUnitList().findRatioInProj(m_unit->currentText());
    const RunResult result = RunLocalConversion(m_db, request, m_progress);
    // A missing column leaves the dialog open for correction. Past this point it closes, and a
    // cancelled run does so without replacing the saved settings.
    if (result == RunResult::NoColumn)
        return false;
    if (result == RunResult::Done)
        SaveSettings();
    accept();
    return true;
}
