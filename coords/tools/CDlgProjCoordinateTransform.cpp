/*
 * Presets a column conversion from the database and from saved settings, gathers the choices and
 * hands them to RunConversion as one request. The constructor builds the widgets and picks input
 * columns, then LoadSettings may override those picks before OnMethodChanged sets the labels and
 * proposes output names. The projected system starts as the database's, may be replaced by saved
 * values or by the chooser, and goes into the request on OK. After a finished run the shared
 * storage is committed first and the dialog's own settings are saved after it.
 */
#include "coords/tools/CDlgProjCoordinateTransform.h"

#include "app/CMainFrame.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "coords/tools/ProjStorage.h"
#include "coords/tools/ZrCoordTools.h"
#include "database/CDlgGridView.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using namespace zr::coords;

namespace {
const QString kTransformElement = QStringLiteral("Coordinate:Transform");
}

// The view must already have a database, because its pointer is dereferenced in the initializer
// list. m_storage refers to an object owned by the view, so the dialog must not be used after the
// view is gone.
CDlgProjCoordinateTransform::CDlgProjCoordinateTransform(CDlgGridView& view)
    : CZoralDialogEx(&view), m_view(view), m_db(*view.GetDataBase()), m_storage(ViewProjStorage(view)),
      m_choose(DefaultSystemChooser()), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Tr("Coordinate Conversion", "坐标转换"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\CoordinateSystemConversion.htm"));
    m_method = MakeColumnList(this, 1016, {}, false, Tr("Which way the columns are converted", "坐标列的转换方向"));
    const QStringList names = CurrentLineColumns(m_db);
    m_inX = MakeColumnList(this, 2533, names, false, Tr("The first column to convert", "待转换的第一列"));
    m_inY = MakeColumnList(this, 2534, names, false, Tr("The second column to convert", "待转换的第二列"));
    m_outX = MakeColumnList(this, 1041, names, true,
                            Tr("Column for the first result; a new name adds a column", "第一个结果列；输入新名称将新建列"));
    m_outY = MakeColumnList(this, 1047, names, true,
                            Tr("Column for the second result; a new name adds a column", "第二个结果列；输入新名称将新建列"));
    m_systemButton = new QPushButton(Tr("Coordinate System Settings", "坐标系设置"), this);
    m_systemButton->setToolTip(Tr("Choose the projected coordinate system of the X/Y columns",
                                    "选择X/Y列所在的投影坐标系"));
    SetControlId(m_systemButton, 1033);
    connect(m_systemButton, &QPushButton::clicked, this, [this] { OnCoordinateSystemSettings(); });

    auto* form = new QFormLayout;
    form->addRow(Tr("Conversion Method", "转换方法"), m_method);
    // The order is fixed: OnMethodChanged writes labels 0 and 1 for the inputs and 2 and 3 for the
    // outputs. The label ids follow it, from 2535 to 2538.
    QComboBox* boxes[4] = {m_inX, m_inY, m_outX, m_outY};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setBuddy(boxes[i]);
        SetControlId(m_labels[i], 2535 + i);
        form->addRow(m_labels[i], boxes[i]);
    }
    form->addRow(QString(), m_systemButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeButtons(this, Tr("OK", "确定"), Tr("Convert the columns of the selected lines",
                                                                "转换所选测线的坐标列"),
                                  [this] { OnOK(); }));

    if (m_db.GetCurLine()) {
        // Names are searched only for a choice that is still -1, and the first match wins because
        // a filled choice no longer equals -1. With no current X, a current Y of 2 and the columns
        // "Line", "x", "Y", X becomes 1 and Y stays 2.
        int xChoice = m_db.GetXIndex();
        int yChoice = m_db.GetYIndex();
        for (int i = 0; i < names.size(); ++i) {
            if (xChoice == -1 && names[i].compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0)
                xChoice = i;
            else if (yChoice == -1 && names[i].compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0)
                yChoice = i;
        }
        // Only the upper bound is tested. A choice of -1 passes and clears the selection, which
        // leaves an empty text for the check in OnOK.
        if (xChoice < m_inX->count())
            m_inX->setCurrentIndex(xChoice);
        if (yChoice < m_inY->count())
            m_inY->setCurrentIndex(yChoice);
    }
    // The item order is the method number used in the request and in the saved settings: 0 goes to
    // lon/lat, 1 goes to X/Y. The items must be there before LoadSettings, which passes their
    // count as the limit for the saved position.
    m_method->addItems({QStringLiteral("X/Y -> lon/lat"), QStringLiteral("lon/lat -> X/Y")});
    m_method->setCurrentIndex(0);
    // Clearing the selection also empties the editable text. OnMethodChanged proposes a name for
    // an empty box, so without this an existing column could stay there as the result.
    m_outX->setCurrentIndex(-1);
    m_outY->setCurrentIndex(-1);
    m_projName = m_db.GetProjName();
    m_projParam = m_db.GetProjParam();
    if (m_db.GetCurLine())
        LoadSettings();
    // Called directly once and connected only afterwards, so that restoring the saved method does
    // not run the handler before the saved output names are in place.
    OnMethodChanged();
    connect(m_method, &QComboBox::currentIndexChanged, this, [this] { OnMethodChanged(); });
}

void CDlgProjCoordinateTransform::OnMethodChanged()
{
    const int method = m_method->currentIndex();
    if (method < 0)
        return;
    const bool toXY = method == 1;
    const QString x = Tr("X Column", "X列");
    const QString y = Tr("Y Column", "Y列");
    const QString lon = Tr("Longitude Column", "经度列");
    const QString lat = Tr("Latitude Column", "纬度列");
    m_labels[0]->setText(toXY ? lon : x);
    m_labels[1]->setText(toXY ? lat : y);
    m_labels[2]->setText(toXY ? x : lon);
    m_labels[3]->setText(toXY ? y : lat);
    // Names the dialog itself proposed follow the method; typed ones stay.
    auto follow = [](QComboBox* box, const QString& from, const QString& to) {
        // The comparison is exact and case-sensitive. On a switch to X/Y output, "Longitude"
        // becomes "X", while "longitude" or "Lon" is kept.
        const QString text = box->currentText();
        if (text.isEmpty() || text == from)
            box->setEditText(to);
    };
    if (toXY) {
        follow(m_outX, QStringLiteral("Longitude"), QStringLiteral("X"));
        follow(m_outY, QStringLiteral("Latitude"), QStringLiteral("Y"));
    } else {
        follow(m_outX, QStringLiteral("X"), QStringLiteral("Longitude"));
        follow(m_outY, QStringLiteral("Y"), QStringLiteral("Latitude"));
    }
}

void CDlgProjCoordinateTransform::OnCoordinateSystemSettings()
{
    zr::CoordSystemChooserOptions options;
    options.projectedOnly = true;
    // With no chooser set, or one that returns no value, the system stays as it was. A choice
    // changes only the dialog's copy; the database is not touched here.
    const auto chosen = m_choose ? m_choose({m_projName, m_projParam}, options, this) : std::nullopt;
    if (!chosen)
        return;
    m_projName = chosen->name;
    m_projParam = chosen->proj4;
}

// Runs after the presets, and a saved value replaces one only if it is usable: a position must
// come back from the check against the list's count, a text must not be empty.
void CDlgProjCoordinateTransform::LoadSettings()
{
    CoordSettings s(m_db, kTransformElement);
    if (auto p = s.Position(QStringLiteral("Transform:TransformMode"), m_method->count()))
        m_method->setCurrentIndex(*p);
    if (auto p = s.Position(QStringLiteral("Transform:InXIndex"), m_inX->count()))
        m_inX->setCurrentIndex(*p);
    if (auto p = s.Position(QStringLiteral("Transform:InYIndex"), m_inY->count()))
        m_inY->setCurrentIndex(*p);
    // Outputs are kept as text rather than as a position, because a name for a column still to be
    // created has no place in the list.
    const QString outX = s.Read(QStringLiteral("Transform:OutXIndex"));
    if (!outX.isEmpty())
        m_outX->setEditText(outX);
    const QString outY = s.Read(QStringLiteral("Transform:OutYIndex"));
    if (!outY.isEmpty())
        m_outY->setEditText(outY);
    const QString name = s.Read(QStringLiteral("Transform:ProjName"));
    if (!name.isEmpty())
        m_projName = name;
    const QString param = s.Read(QStringLiteral("Transform:ProjParam"));
    if (!param.isEmpty())
        m_projParam = param;
}

void CDlgProjCoordinateTransform::SaveSettings()
{
    CoordSettings s(m_db, kTransformElement);
    s.Write(QStringLiteral("Transform:TransformMode"), QString::number(m_method->currentIndex()));
    // Inputs are stored as positions in the column list, so a later restore picks the same place
    // in the list, not the same name.
    s.Write(QStringLiteral("Transform:InXIndex"), QString::number(m_inX->currentIndex()));
    s.Write(QStringLiteral("Transform:InYIndex"), QString::number(m_inY->currentIndex()));
    s.Write(QStringLiteral("Transform:OutXIndex"), m_outX->currentText());
    s.Write(QStringLiteral("Transform:OutYIndex"), m_outY->currentText());
    s.Write(QStringLiteral("Transform:ProjName"), m_projName);
    s.Write(QStringLiteral("Transform:ProjParam"), m_projParam);
    s.Save();
}

bool CDlgProjCoordinateTransform::OnOK()
{
    // The checks are registered anew on each press, so a retry after a refused one starts from an
    // empty set.
    ClearCheckSet();
    for (QComboBox* box : {m_method, m_inX, m_inY, m_outX, m_outY})
        AddCheckComboBox(box, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    ConversionRequest request;
    request.method = m_method->currentIndex();
    request.inX = m_inX->currentText();
    request.inY = m_inY->currentText();
    // The output names can be typed, so outer spaces are cut: " X " addresses the column "X". The
    // input names come from fixed lists and are passed unchanged.
    request.outX = m_outX->currentText().trimmed();
    request.outY = m_outY->currentText().trimmed();
    request.projName = m_projName;
    request.projParam = m_projParam;
    // Only Done goes on to the saving below. NoColumn and NotProjected keep the dialog open for
    // another try, and a cancelled run closes it without storing the settings.
    switch (RunConversion(m_db, m_storage, request, m_progress)) {
    case RunResult::NoColumn:
        return false;
    case RunResult::NotProjected:
        zr::ZrMessageBox::Show(Tr("Projection method parameters are not set", "未设置投影方法参数"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    case RunResult::Cancelled:
        // The columns are as they were; nothing else changed either.
        accept();
        return true;
    case RunResult::Done:
        break;
    }
    // Saved now rather than when the window closes.
    CommitViewProjStorage(m_view);
    SaveSettings();
    accept();
    return true;
}
