/*
 * Attaches a file to a chosen 2-D layer, with the controls and checks depending on m_kind.
 * TryAccept leads into the model: it checks path and layer, then a picture takes its corners from
 * GeoreferencePicture or ReadCorners, while grid and vector files pass through CheckFile. The
 * layer is left untouched until those steps succeed, so a refusal leaves nothing to undo.
 * UpdatePlacement merely keeps the corner boxes and the hint in step with path and layer;
 * TryAccept works the placement out again.
 */
#include "geomodel/dialogs/CDlgGeoModelAddObject.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/raster/GridFile.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBase.h"
#include "map/model/import/MapGisText.h"
#include "map/model/import/VectorFileImport.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr::geomodel {

// The corner boxes and m_placement are created for pictures alone. For the other kinds these
// pointers stay null, so code that touches them must first make sure that the kind is Picture.
CDlgGeoModelAddObject::CDlgGeoModelAddObject(strata::ZrGeoModelBase& model, Kind kind, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model), m_kind(kind)
{
    setWindowTitle(kind == Kind::Picture ? GmText("Add Image", "添加图片")
                   : kind == Kind::Grid  ? GmText("Add Grid", "添加网格")
                                         : GmText("Load MapGIS File", "加载MapGIS文件"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    auto* pathLabel = new QLabel(GmText("File:", "文件:"), this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("path"));
    pathLabel->setBuddy(m_path);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(pathLabel, 0, 0);
    grid->addWidget(m_path, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    connect(browse, &QPushButton::clicked, this, &CDlgGeoModelAddObject::Browse);

    auto* layerLabel = new QLabel(GmText("Onto:", "添加到:"), this);
    m_layer = new QComboBox(this);
    m_layer->setObjectName(QStringLiteral("layer"));
    layerLabel->setBuddy(m_layer);
    FillLayerCombo(m_layer, model);
    grid->addWidget(layerLabel, 1, 0);
    grid->addWidget(m_layer, 1, 1, 1, 4);

    if (kind == Kind::Picture) {
        m_placement = new QLabel(this);
        m_placement->setWordWrap(true);
        grid->addWidget(m_placement, 2, 0, 1, 5);
        m_cornerNames[0] = GmText("Left", "左");
        m_cornerNames[1] = GmText("Bottom", "下");
        m_cornerNames[2] = GmText("Right", "右");
        m_cornerNames[3] = GmText("Top", "上");
        for (int i = 0; i < 4; ++i) {
            auto* l = new QLabel(m_cornerNames[i] + QLatin1Char(':'), this);
            m_corners[i] = new QLineEdit(this);
            m_corners[i]->setObjectName(QStringLiteral("corner%1").arg(i));
            l->setBuddy(m_corners[i]);
            // Two label and edit pairs go on each row: i = 1 (Bottom) lands in row 3, columns 2
            // and 3, and i = 2 (Right) in row 4, columns 0 and 1.
            grid->addWidget(l, 3 + i / 2, (i % 2) * 2);
            grid->addWidget(m_corners[i], 3 + i / 2, (i % 2) * 2 + 1);
        }
        connect(m_path, &QLineEdit::editingFinished, this, &CDlgGeoModelAddObject::UpdatePlacement);
        connect(m_layer, &QComboBox::currentIndexChanged, this, &CDlgGeoModelAddObject::UpdatePlacement);
        // The combo was filled before its signal was connected, so the first state of the hint and
        // the corner boxes has to be set by hand.
        UpdatePlacement();
    }
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Add the file", "添加文件"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelAddObject::~CDlgGeoModelAddObject() = default;

void CDlgGeoModelAddObject::Browse()
{
    QString filter;
    switch (m_kind) {
    case Kind::Picture:
        filter = QStringLiteral("Pictures (*.tif *.tiff *.png *.jpg *.jpeg *.bmp);;All files (*)");
        break;
    case Kind::Grid:
        filter = QStringLiteral("Grid (*.grd);;All files (*)");
        break;
    case Kind::Vector:
        filter = QStringLiteral("Vector files (*.shp *.geojson *.json *.dxf *.tab *.mif *.gpkg *.kml);;"
                                "MapGIS text (*.wat *.wal *.wap);;All files (*)");
        break;
    }
    const QString path = ZrFilePicker::GetOpenFileName(windowTitle(), m_path->text(), filter, this);
    if (path.isEmpty())
        return;
    m_path->setText(QDir::toNativeSeparators(path));
    // setText does not emit editingFinished, so a path picked here would otherwise leave the
    // corners of the previous picture on display.
    if (m_kind == Kind::Picture)
        UpdatePlacement();
}

// Corners count as placed just when the layer is a plan and the status is Placed; a section always
// needs typed ones, because its axes are chainage and elevation. When not placed, text already in
// the boxes is left alone.
void CDlgGeoModelAddObject::UpdatePlacement()
{
    if (m_kind != Kind::Picture)
        return;
    const QString path = m_path->text().trimmed();
    const strata::C2DGMLayer* layer = ChosenLayer(m_layer, m_model);
    const bool onPlan = layer && layer->kind == strata::kLayerPlan;
    GmPicturePlacement p;
    const GmGeorefStatus status = path.isEmpty() ? GmGeorefStatus::None : GeoreferencePicture(path, p);
    const bool placed = onPlan && status == GmGeorefStatus::Placed;
    if (placed) {
        const double v[4] = {p.left, p.bottom, p.right, p.top};
        // These texts are for display: on OK a placed picture takes the unformatted doubles from a
        // new lookup, so rounding in GmNumber cannot shift it.
        for (int i = 0; i < 4; ++i)
            m_corners[i]->setText(GmNumber(v[i]));
        m_placement->setText(GmText("The picture is placed by its georeferencing.", "图片按其地理参考放置。"));
    } else {
        m_placement->setText(layer && layer->kind == strata::kLayerSection
                                 ? GmText("Give the corners in chainage and elevation.", "请输入剖面上的里程和高程角点。")
                                 : GmText("The picture has no georeferencing: give its corners.",
                                          "图片没有地理参考：请输入其角点坐标。"));
    }
    for (QLineEdit* e : m_corners)
        e->setEnabled(!placed);
}

// Fills v in the order left, bottom, right, top. It starts a new check set, so the caller must
// have finished with its own checks. On false the user has been told and v must not be used.
bool CDlgGeoModelAddObject::ReadCorners(double (&v)[4])
{
    ClearCheckSet();
    for (int i = 0; i < 4; ++i)
        AddCheckEditBox(m_corners[i], kReal, true, m_cornerNames[i]);
    if (!CheckControlSet())
        return false;
    for (int i = 0; i < 4; ++i)
        v[i] = GmParseNumber(m_corners[i]->text()).value_or(0);
    // Axis 0 compares left with right (v[0], v[2]) and axis 1 bottom with top (v[1], v[3]). Equal
    // values are refused too, as the picture would have no width or height: left 100 and right 100
    // puts the focus on Right.
    for (int axis = 0; axis < 2; ++axis) {
        if (!(v[axis] < v[axis + 2])) {
            ZrMessageBox::Warning(GmText("\"%1\" must be greater than \"%2\".", "“%1”必须大于“%2”。")
                                      .arg(m_cornerNames[axis + 2], m_cornerNames[axis]),
                                  windowTitle(), this);
            m_corners[axis + 2]->setFocus();
            return false;
        }
    }
    return true;
}

// Tests a grid or vector file before it is attached. The data read here is thrown away, since the
// object keeps just the path; the return value is what counts. Pictures do not come this way, as
// GeoreferencePicture reports an unreadable one.
bool CDlgGeoModelAddObject::CheckFile(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        ZrMessageBox::Warning(GmText("The file %1 does not exist.", "文件%1不存在。").arg(shown), windowTitle(), this);
        return false;
    }
    if (m_kind == Kind::Grid) {
        GridFileHeader header;
        const GridReadResult r = ReadGridFileHeader(path, header);
        if (!r.Ok()) {
            // Both values go into one arg call, so a path that happens to contain "%2" is not
            // itself taken for a placeholder.
            ZrMessageBox::Warning(QStringLiteral("%1\n%2").arg(shown, r.Message()), windowTitle(), this);
            return false;
        }
        return true;
    }
    if (m_kind == Kind::Vector) {
        switch (ClassifyVectorFile(path)) {
        case GmVectorKind::MapGisBinary:
            ZrMessageBox::Warning(QString::fromLatin1(kMapGisBinaryMessage), windowTitle(), this);
            return false;
        case GmVectorKind::MapGisText: {
            // Read once here so that a damaged file is named (file and line) now.
            const model::ZrBase page;
            if (!mapimport::ReadWmapTextFile(page, path)) {
                // Opening the file again separates one that cannot be opened, which gets its
                // message here, from one that opened but could not be read.
                QFile probe(path);
                if (!probe.open(QIODevice::ReadOnly))
                    ZrMessageBox::Warning(GmText("The file %1 cannot be opened.", "无法打开文件%1。").arg(shown),
                                          windowTitle(), this);
                return false;
            }
            return true;
        }
        case GmVectorKind::Ogr:
            // The import names the file and the reason when it gives nothing.
            return mapimport::ImportVectorFile(path) != nullptr;
        }
    }
    return true;
}

// Order matters: the check set comes first, then the layer, then the file, and the model last.
// Each early return leaves the dialog open with the typed values in place.
bool CDlgGeoModelAddObject::TryAccept()
{
    ClearCheckSet();
    AddCheckEditBox(m_path, kTextNotEmpty, true, GmText("File", "文件"));
    AddCheckComboBox(m_layer, kTextNotEmpty, true, GmText("Onto", "添加到"));
    if (!CheckControlSet())
        return false;
    strata::C2DGMLayer* layer = ChosenLayer(m_layer, m_model);
    if (!layer)
        return false;
    // The box shows native separators; the stored path uses forward slashes and is absolute, so it
    // does not depend on the current directory.
    const QString path = QFileInfo(QDir::fromNativeSeparators(m_path->text().trimmed())).absoluteFilePath();
    strata::GMDrawObject object;
    object.path = path;
    object.name = GmBaseName(path);
    if (m_kind == Kind::Picture) {
        object.group = strata::kObjectPicture;
        GmPicturePlacement p;
        // Looked up afresh, so that the result belongs to the path and layer being accepted and
        // not to an earlier state of the controls.
        const GmGeorefStatus status = GeoreferencePicture(path, p);
        if (status == GmGeorefStatus::Unreadable) {
            ZrMessageBox::Warning(GmText("The picture %1 cannot be read.", "无法读取图片%1。")
                                      .arg(QDir::toNativeSeparators(path)),
                                  windowTitle(), this);
            m_path->setFocus();
            return false;
        }
        object.hasCorners = true;
        if (status == GmGeorefStatus::Placed && layer->kind == strata::kLayerPlan) {
            object.left = p.left;
            object.bottom = p.bottom;
            object.right = p.right;
            object.top = p.top;
        } else {
            // On a section the rotation makes no difference, as typed corners are used there
            // anyway, so the notice is limited to plans. It does not stop the OK step, which goes
            // on to read the corners.
            if (status == GmGeorefStatus::Rotated && layer->kind == strata::kLayerPlan) {
                ZrMessageBox::Warning(GmText("The picture's georeferencing is rotated; it is placed by the corners "
                                             "given instead.",
                                             "图片的地理参考带旋转，改按输入的角点放置。"),
                                      windowTitle(), this);
            }
            double v[4];
            if (!ReadCorners(v))
                return false;
            object.left = v[0];
            object.bottom = v[1];
            object.right = v[2];
            object.top = v[3];
        }
    } else {
        object.group = m_kind == Kind::Grid ? strata::kObjectGrid : strata::kObjectVector;
        if (!CheckFile(path)) {
            m_path->setFocus();
            return false;
        }
    }
    // The layer holds its own copy of the object. Its caches must be dropped after the append, or
    // they would still describe the layer without it.
    layer->objects.push_back(object);
    layer->InvalidateCaches();
    m_model.Set2DLayerTreeCtrl(layer);
    m_target = layer;
    accept();
    return true;
}

} // namespace zr::geomodel
