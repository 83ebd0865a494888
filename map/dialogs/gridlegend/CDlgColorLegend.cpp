/*
 * Lets the user describe a colour legend for one grid layer and builds it as a layer of the map
 * page. The constructor only creates the widgets; the page and settings file must be set before
 * Initialize, which lists the grids and loads the remembered inputs. A marquee pick writes its
 * rectangle back into the same input fields, so typed and dragged sizes take one path. On OK the
 * inputs are checked, the grid is looked up again, the legend is built, and only then are the
 * inputs saved and the dialog closed.
 */
#include "map/dialogs/gridlegend/CDlgColorLegend.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/gridlegend/LegendBarForm.h"
#include "map/items/CLegend.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/view/CDlgMapView.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QString>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using zr::mapdlg::Tr;

namespace {

const QString kColorLegendSection = QStringLiteral("Map_ColorLegend");
const QString kKeyGrid = QStringLiteral("Grid");

// Options not set here keep the defaults of the shared form.
zr::mapdlg::LegendBarForm::Options ColorLegendFormOptions()
{
    zr::mapdlg::LegendBarForm::Options options;
    options.widthLabel = Tr("Bar Width", "色标宽度");
    options.xLabel = Tr("X  Point", "X 坐标");
    options.labelEndsLabel = Tr("Label MAX_MIN", "标注最大最小值");
    // "Round to Units Digit".
    options.defaultRounding = 1;
    return options;
}

} // namespace

CDlgColorLegend::CDlgColorLegend(QWidget* parent) : CZoralDialogEx(parent), PageDialogTarget(kColorLegendSection)
{
    setWindowTitle(Tr("Load Grid Legend", "加载网格图例"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\LoadGridLegend.htm"));

    auto* form = new QFormLayout;
    // The grid list is added before the form is constructed, so its row stands above the rows the
    // form appends.
    m_grid = zr::mapdlg::LegendBarForm::AddGridList(*this, *form);
    m_form = std::make_unique<zr::mapdlg::LegendBarForm>(*this, *form, ColorLegendFormOptions());
    m_form->marquee->setToolTip(Tr("Drag the legend bar's rectangle on the map", "在地图上拖出图例色标的矩形范围"));
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the grid's colour legend", "绘制网格的色标图例"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(m_form->marquee, &QPushButton::clicked, this, [this] { OnMarqueeLocate(); });
}

CDlgColorLegend::~CDlgColorLegend() = default;

QString CDlgColorLegend::MapSettingsFile(const zr::model::ZrBasemap* page)
{
    // Without a map file there is no folder to keep the settings in (and
    // the name would be taken relative to whatever the current folder is).
    if (!page || page->GetFilePath().trimmed().isEmpty())
        return {};
    return page->GetIniFilePath();
}

void CDlgColorLegend::Initialize()
{
    // Clearing and refilling would otherwise emit index changes for half-filled lists; signals
    // resume when the function returns.
    const QSignalBlocker block(m_grid);
    m_grid->clear();
    // Defaults go in first, so that Apply at the end replaces them with whatever was remembered.
    m_form->Reset();
    if (m_page) {
        for (int i = 0; i < m_page->GetGroupCount(); ++i) {
            const zr::model::CBaseGroup* group = m_page->GetGroupAt(i);
            // The entry shows the layer's name but carries its page key, and ChosenGrid looks the
            // layer up by that key.
            if (group && (group->type == zr::model::kGroupTypeGrid || group->type == zr::model::kGroupTypeSectionGrid))
                m_grid->addItem(group->name, m_page->GroupKey(group));
        }
    }
    // The first grid is the fallback choice, and -1 leaves an empty list without one; the
    // remembered index is applied after it.
    m_grid->setCurrentIndex(m_grid->count() > 0 ? 0 : -1);
    m_settings.ApplyIndex(m_grid, kKeyGrid);
    m_form->Apply(m_settings);
}

bool CDlgColorLegend::OnMarqueeLocate()
{
    return zr::mapdlg::StartRectanglePick(
        *this, m_view, m_frame,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) {
            OnRectanglePicked(points, view);
        },
        Tr("Please use the left mouse to marquee the legend bar range.", "请用鼠标左键框选图例色标的范围。"));
}

void CDlgColorLegend::OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DBox rect;
    // When the points give no usable rectangle, the inputs keep their former values.
    if (!zr::mapdlg::TwoCornersOnPage(points, view, rect))
        return;
    m_form->ShowRectangle(rect);
}

zr::model::ZrGrid* CDlgColorLegend::ChosenGrid() const
{
    return zr::mapdlg::LegendBarForm::ChosenGrid(m_page, *m_grid);
}

bool CDlgColorLegend::OnOK()
{
    zr::mapdlg::LegendBarValues values;
    if (!m_form->CheckAndRead(*this, m_grid, values))
        return false;
    if (!m_page)
        return false;
    // The layer may have left the page while the dialog was open.
    const zr::model::ZrGrid* grid = ChosenGrid();
    if (!grid)
        return false;
    const QString gridName = grid->name;
    const CmImage* image = grid->GetImage();

    zr::mapdlg::LayerBuildRequest request;
    // A grid named "Top" gives the layer "Legend_Top", so each grid name has one legend layer to
    // reuse.
    request.name = QStringLiteral("Legend_") + gridName;
    request.typeCode = zr::model::kGroupTypeLegend;
    request.kindEnglish = QStringLiteral("grid legend");
    request.kindChinese = QStringLiteral("网格图例");
    // The earlier legend goes into the undo history when it is rebuilt.
    request.reuseRecord = zr::mapdlg::ReuseRecord::Modify;
    // The callback refers to locals of this function, so it must not be kept beyond the Build call
    // below.
    const std::function<bool(zr::items::CLegend&)> build = [&](zr::items::CLegend& legend) {
        legend.GridName = gridName;
        zr::mapdlg::LegendBarForm::WriteInto(legend, values);
        // A reused legend still holds the classes of its earlier build; they are dropped before
        // the image's are filled in.
        legend.Colors.clear();
        legend.Values.clear();
        // Without an image both lists stay empty, and BuildLegend's result decides whether the
        // build succeeds.
        if (image)
            legend.FillFromGridImage(*image);
        return legend.BuildLegend();
    };
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    // Cleared beforehand so that a failed build does not leave the pointer at a legend from an
    // earlier OK.
    m_placed = nullptr;
    if (builder.Build<zr::items::CLegend>(request, build, &m_placed) != zr::mapdlg::LayerBuildResult::Built)
        return false;
    // Reached only after a successful build, so a refused or failed OK leaves the settings file as
    // it was.
    SaveSettings();
    return true;
}

void CDlgColorLegend::SaveSettings()
{
    // The grid is remembered by its position in the list, which follows the order of the page's
    // groups.
    m_settings.SetText(kKeyGrid, QString::asprintf("%d", m_grid->currentIndex()));
    m_form->Remember(m_settings);
    m_settings.Write();
}

void CDlgColorLegend::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
