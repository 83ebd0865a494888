/*
 * Shows the path, size, cell size, corner and coordinate system of the page's first grid, and lets
 * the user give page and grid another system. ShowGridProperties builds the dialog, fills it
 * through Refresh and opens it. Page and GridLayer find their objects anew from the view on every
 * call, and the handlers go through them instead of keeping pointers. A chosen system takes effect
 * at once, first on the page, then in the grid's image and its property file, so closing the
 * dialog neither confirms nor undoes anything.
 */
#include "map/dialogs/gridprops/CDlgGridProprety.h"

#include "map/dialogs/FormRows.h"
#include "app/CMainFrame.h"
#include "coords/chooser/ZrCoordSystemChooser.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/CDlgGridStatistics.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogText.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

using zr::mapdlg::Tr;

namespace {

// Stands in the two system fields until a system is known; Refresh leaves it there when the page
// has no projection string.
const QString kGridPropsUndefined = QStringLiteral("*Undefined");

} // namespace

CDlgGridProprety::CDlgGridProprety(zr::CDlgMapView* view, CMainFrame* frame, QWidget* parent)
    : CZoralDialogEx(parent), m_view(view), m_frame(frame)
{
    setWindowTitle(Tr("Grid Properties", "网格属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\GridProperty.htm"));
    // A row's place is its index in m_edits, so the order must match the field constants that
    // Refresh uses; swapping two rows would put values under the wrong labels.
    static constexpr zr::mapdlg::ReadOnlyRow kRows[FieldCount] = {
        {2127, "Grid File", "网格文件"},
        {1127, "Points Number of X Direction", "X 方向点数"},
        {1136, "Points Number of Y Direction", "Y 方向点数"},
        {2305, "Grid Size of X Direction", "X 方向网格间距"},
        {2306, "Grid Size of Y Direction", "Y 方向网格间距"},
        {1187, "X of Lower Left Corner", "左下角 X"},
        {1188, "Y of Lower Left Corner", "左下角 Y"},
        {2129, "Coordinate System", "坐标系"},
        {1712, "Coordinate System Unit", "坐标单位"},
    };
    auto* form = new QFormLayout;
    zr::mapdlg::AddReadOnlyRows(*form, this, kRows, FieldCount, m_edits.data(),
                                [](QWidget* edit, int id) { SetControlId(edit, id); });
    m_edits[SystemName]->setText(kGridPropsUndefined);
    m_edits[SystemUnit]->setText(kGridPropsUndefined);

    m_system = new QPushButton(Tr("Coordinate System", "坐标系"), this);
    SetControlId(m_system, 1247);
    m_system->setToolTip(Tr("Assign a coordinate system to the grid", "为网格指定坐标系"));
    m_statistics = new QPushButton(Tr("Statistics", "统计"), this);
    SetControlId(m_statistics, 32900);
    m_statistics->setToolTip(Tr("Show the grid's statistics", "显示网格的统计信息"));
    m_system->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_statistics->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_system, QDialogButtonBox::ActionRole);
    buttons->addButton(m_statistics, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(Tr("Close", "关闭"), QDialogButtonBox::RejectRole);
    SetControlId(close, 2);
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolTip(Tr("Close the grid properties", "关闭网格属性"));
    // Enter closes; the chooser opens only when asked for.
    m_system->setAutoDefault(false);
    m_statistics->setAutoDefault(false);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_system, &QPushButton::clicked, this, [this] { OnCoordinateSystem(); });
    connect(m_statistics, &QPushButton::clicked, this, [this] { OnStatistics(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

CDlgGridProprety::~CDlgGridProprety() = default;

// Method 1 gives "Degree"; without a to_meter the string's own unit name is taken; otherwise the
// factor is looked up in the unit list, so +to_meter=0.3048 is searched as 0.3048.
QString CDlgGridProprety::UnitName(const QString& proj4)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(proj4);
    if (analysis.GetProjMethod() == 1)
        return QStringLiteral("Degree");
    const QString toMeter = analysis.to_meter().trimmed();
    if (toMeter.isEmpty())
        return analysis.Units();
    bool ok = false;
    double factor = toMeter.toDouble(&ok);
    if (!ok)
        factor = 1.0;
    return CUnitList().findUnitnameInProj(factor);
}

zr::model::ZrBasemap* CDlgGridProprety::Page() const
{
    zr::CMapDoc* doc = m_view ? m_view->GetMapDoc() : nullptr;
    return doc ? doc->GetBasemap() : nullptr;
}

// Gives the page's first grid, or null when that one has no image, even if a later grid has one.
// Callers rely on this and dereference GetImage() without a test.
zr::model::ZrGrid* CDlgGridProprety::GridLayer() const
{
    zr::model::ZrBasemap* page = Page();
    zr::model::ZrGrid* grid = page ? page->FindFirstGrid() : nullptr;
    return grid && grid->GetImage() ? grid : nullptr;
}

void CDlgGridProprety::Refresh()
{
    const zr::model::ZrBasemap* page = Page();
    const zr::model::ZrGrid* grid = GridLayer();
    // Returns without clearing: once the grid has gone, the fields keep what they last showed.
    if (!page || !grid)
        return;
    const CmImage& image = *grid->GetImage();
    const CGrdData& data = image.GetGrdData();
    m_edits[GridFile]->setText(grid->GetGridPath());
    m_edits[Columns]->setText(QString::asprintf("%d", image.GetWidth()));
    m_edits[Rows]->setText(QString::asprintf("%d", image.GetHeight()));
    // %f writes six decimals, so a cell of 0.0002777778 appears as 0.000278.
    m_edits[CellX]->setText(QString::asprintf("%f", image.GetXCellSize()));
    m_edits[CellY]->setText(QString::asprintf("%f", image.GetYCellSize()));
    m_edits[LowerLeftX]->setText(QString::asprintf("%f", data.GetXllCorner()));
    m_edits[LowerLeftY]->setText(QString::asprintf("%f", data.GetYllCorner()));
    // The system shown is the page's, not the one stored in the grid's image.
    if (!page->GetProj4String().isEmpty()) {
        m_edits[SystemName]->setText(page->GetCoordinateSystemName());
        m_edits[SystemUnit]->setText(UnitName(page->GetProj4String()));
    }
}

bool CDlgGridProprety::OnStatistics()
{
    const zr::model::ZrGrid* grid = GridLayer();
    if (!grid)
        return false;
    // The page's first grid may have changed since the last Refresh; the path is set again so that
    // it names the grid whose statistics are shown.
    m_edits[GridFile]->setText(grid->GetGridPath());
    ShowGridStatistics(grid->GetGridPath(), grid->GetImage()->GetGrdData(), this);
    return true;
}

// False does not mean that nothing changed: when only the property file fails, page and image
// already hold the new system. A page without a grid still gets the system, and the result is
// true.
bool CDlgGridProprety::OnCoordinateSystem()
{
    zr::model::ZrBasemap* page = Page();
    if (!page)
        return false;
    zr::CoordSystemChoice current;
    if (!page->GetProj4String().isEmpty())
        current = {page->GetCoordinateSystemName(), page->GetProj4String()};
    zr::CoordSystemChooserOptions options;
    options.xName = QStringLiteral("X");
    options.yName = QStringLiteral("Y");
    options.projectedOnly = false;
    const std::optional<zr::CoordSystemChoice> chosen = zr::ChooseCoordinateSystem(current, options, this);
    // The window may have closed while the chooser was up.
    page = Page();
    // The page found before the chooser opened is not used again; a cancelled choice and a
    // vanished page both end here with nothing changed.
    if (!chosen || !page)
        return false;
    page->SetCoordinateSystem(chosen->name, chosen->proj4);
    m_edits[SystemName]->setText(chosen->name);
    m_edits[SystemUnit]->setText(UnitName(chosen->proj4));

    zr::model::ZrGrid* grid = GridLayer();
    if (!grid)
        return true;
    CmImage& image = *grid->GetImage();
    image.m_strCoordName = chosen->name;
    image.m_strProjParam = chosen->proj4;
    image.m_strProjParam2 = chosen->proj4;
    // The image's fields are set before the save, which takes no arguments and so has to find the
    // new system there.
    if (!image.SaveGridProperty()) {
        // The grid would open without the system next time: say so rather
        // than pretend it was kept.
        const QString reason = image.GetLastError();
        zr::ZrMessageBox::Warning(
            Tr("The coordinate system could not be written to the grid's property file.",
               "无法将坐标系写入网格的属性文件。") +
                (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
            QStringLiteral("Tip!"), this);
        Refresh();
        return false;
    }
    // Comes after the save, so the frame's pane is left alone when the property file could not be
    // written.
    if (m_frame) {
        const QString text = QStringLiteral("Coordinate System: %1").arg(chosen->name);
        m_frame->SetPaneText(1, text);
        m_frame->SetPaneTip(1, text);
    }
    Refresh();
    return true;
}

namespace zr {

CDlgGridProprety* ShowGridProperties(CChildFrameMap* window)
{
    CDlgMapView* view = window ? window->GetMapView() : nullptr;
    if (!view)
        return nullptr;
    CMainFrame& frame = window->MainFrame();
    mapdlg::MapDialogTarget target;
    target.window = window;
    target.doc = window->GetMapDoc();
    target.view = view;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    auto* dialog = new CDlgGridProprety(view, &frame, &frame);
    dialog->Refresh();
    // Nothing is left to do with the result, since changes were applied while the dialog was up.
    command->Open(dialog, [](int) {});
    return dialog;
}

} // namespace zr
