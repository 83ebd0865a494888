/*
 * Helpers for the model dialogs: texts in the chosen language, numbers, an editor for a 3-D box,
 * lists of layers and strata, and the placing and sorting of files to be read. The combo box
 * helpers work in pairs, one storing an id or name as item data and the other reading it back, so
 * the shown text can change freely. A picture is placed by the tags inside it or, failing that, by
 * a world file beside it, and both end in the same six numbers and the same checks.
 */
#include "geomodel/dialogs/GeoModelDialogCommon.h"

#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QWidget>

#include <gdal.h>

#include <algorithm>
#include <cmath>

namespace zr::geomodel {

QString GmText(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Fifteen digits keep large coordinates exact enough while 0.1 still shows as "0.1". The decimal
// point does not depend on the locale, so GmParseNumber can read the text back.
QString GmNumber(double value)
{
    return QString::number(value, 'g', 15);
}

// Reads with a decimal point whatever the user's locale. Empty text fails, and an infinity or NaN
// is refused even where the conversion accepts it.
std::optional<double> GmParseNumber(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Edit i belongs to axis i / 2, with the minimum at even i: the maximum of Z is 2 * 2 + 1 = 5, in
// the third row and the right-hand pair of columns. SetBox and ReadChecked rely on this order.
GmBoxEditor::GmBoxEditor(QWidget* parent, QGridLayout* grid, int row)
{
    static const char* const kAxesEn[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const int i = axis * 2 + side;
            m_names[i] = side == 0 ? GmText("Min %1", "最小%1").arg(QLatin1String(kAxesEn[axis]))
                                   : GmText("Max %1", "最大%1").arg(QLatin1String(kAxesEn[axis]));
            auto* label = new QLabel(m_names[i] + QLatin1Char(':'), parent);
            m_edits[i] = new QLineEdit(parent);
            m_edits[i]->setObjectName(QStringLiteral("box%1").arg(i));
            label->setBuddy(m_edits[i]);
            grid->addWidget(label, row + axis, side * 2);
            grid->addWidget(m_edits[i], row + axis, side * 2 + 1);
        }
    }
}

void GmBoxEditor::SetBox(const strata::Box3D& box)
{
    const double v[6] = {box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ};
    for (int i = 0; i < 6; ++i)
        m_edits[i]->setText(GmNumber(v[i]));
}

void GmBoxEditor::AddChecks(CZoralDialogEx& dialog) const
{
    for (int i = 0; i < 6; ++i)
        dialog.AddCheckEditBox(m_edits[i], CZoralDialogEx::kReal, true, m_names[i]);
}

// All six numbers are read before the pairs are compared, so a comparison never uses a missing
// value. The minimum must be strictly less, so 0 to 0 is refused. Each refusal warns, puts the
// focus on the edit and gives no box.
std::optional<strata::Box3D> GmBoxEditor::ReadChecked(QWidget* parent) const
{
    double v[6] = {};
    for (int i = 0; i < 6; ++i) {
        const std::optional<double> n = GmParseNumber(m_edits[i]->text());
        if (!n) {
            ZrMessageBox::Warning(GmText("\"%1\" must be a number.", "“%1”必须是数字。").arg(m_names[i]),
                                  QStringLiteral("Tip!"), parent);
            m_edits[i]->setFocus();
            return std::nullopt;
        }
        v[i] = *n;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (!(v[axis * 2] < v[axis * 2 + 1])) {
            ZrMessageBox::Warning(GmText("\"%1\" must be greater than \"%2\".", "“%1”必须大于“%2”。")
                                      .arg(m_names[axis * 2 + 1], m_names[axis * 2]),
                                  QStringLiteral("Tip!"), parent);
            m_edits[axis * 2 + 1]->setFocus();
            return std::nullopt;
        }
    }
    strata::Box3D box;
    box.minX = v[0];
    box.maxX = v[1];
    box.minY = v[2];
    box.maxY = v[3];
    box.minZ = v[4];
    box.maxZ = v[5];
    return box;
}

// Plans come before sections, so a row is not the layer's index in the model and the id is kept as
// item data. The active plan is chosen first, then the active section, then the first row; an
// empty list gets -1. With two plans, no active plan and the second section active, row 3 is
// chosen.
void FillLayerCombo(QComboBox* combo, const strata::ZrGeoModelBase& model)
{
    combo->clear();
    int select = -1;
    int fallback = -1;
    for (int kind : {strata::kLayerPlan, strata::kLayerSection}) {
        for (int i = 0; i < model.Get2DLayerCount(); ++i) {
            const strata::C2DGMLayer* layer = model.Get2DLayer(i);
            if (!layer || layer->kind != kind)
                continue;
            const QString prefix = kind == strata::kLayerPlan ? GmText("Plan", "平面") : GmText("Section", "剖面");
            combo->addItem(prefix + QStringLiteral(": ") + layer->name, layer->id);
            if (layer->id == model.Get2DPlanActive())
                select = combo->count() - 1;
            if (layer->id == model.Get2DSectionActive())
                fallback = combo->count() - 1;
        }
    }
    if (select < 0)
        select = fallback;
    if (select < 0 && combo->count() > 0)
        select = 0;
    combo->setCurrentIndex(select);
}

strata::C2DGMLayer* ChosenLayer(const QComboBox* combo, const strata::ZrGeoModelBase& model)
{
    if (combo->currentIndex() < 0)
        return nullptr;
    return model.Get2DLayerByID(combo->currentData().toInt());
}

// The item data is the bare name, as a fault's text has an addition. A name that is not in the
// list leaves nothing chosen, because findData gives -1.
void FillStrataCombo(QComboBox* combo, const strata::ZrGeoModelBase& model, const QString& select)
{
    combo->clear();
    for (const strata::StrataParam& s : model.Strata()) {
        const QString text = s.kind == strata::kStrataKindFault ? GmText("%1 (fault)", "%1（断层）").arg(s.name) : s.name;
        combo->addItem(text, s.name);
    }
    combo->setCurrentIndex(combo->findData(select));
}

QString ChosenStratum(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return QString();
    return combo->currentData().toString();
}

// Case and outer spaces do not count. A layer being renamed is passed as except, so that it does
// not clash with itself.
bool LayerNameTaken(const strata::ZrGeoModelBase& model, const QString& name, const strata::C2DGMLayer* except)
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < model.Get2DLayerCount(); ++i) {
        const strata::C2DGMLayer* layer = model.Get2DLayer(i);
        if (layer && layer != except && layer->name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// True means refused: the user has been told and the caller should stop.
bool RefuseTakenLayerName(const strata::ZrGeoModelBase& model, QLineEdit* edit, QWidget* dialog,
                          const strata::C2DGMLayer* except)
{
    const QString name = edit->text().trimmed();
    if (!LayerNameTaken(model, name, except))
        return false;
    ZrMessageBox::Warning(GmText("The name \"%1\" is used more than once.", "名称“%1”重复。").arg(name),
                          dialog ? dialog->windowTitle() : QString(), dialog);
    edit->setFocus();
    return true;
}

// Splitting at any white space makes the kind of line ending irrelevant. Only the first six values
// are used, and one that is not a number rejects the file.
std::optional<std::vector<double>> ReadWorldFile(const QString& path)
{
    QFile file(path);
    // A world file is six short lines; anything far longer is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return std::nullopt;
    const QString text = QString::fromLatin1(file.readAll());
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() < 6)
        return std::nullopt;
    std::vector<double> values;
    for (int i = 0; i < 6; ++i) {
        const std::optional<double> v = GmParseNumber(parts[i]);
        if (!v)
            return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

// For "map.tif" this tries "map.tfw", "map.tifw" and "map.wld", and the first that exists wins.
// The short form joins the first and last letters of the suffix, so it needs at least two. Only
// the ending changes case, not the stem.
QString FindWorldFile(const QString& picturePath)
{
    const QFileInfo info(picturePath);
    const QString suffix = info.suffix();
    QStringList candidates;
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.');
    if (suffix.size() >= 2)
        candidates << stem + suffix.left(1) + suffix.right(1) + QLatin1Char('w');
    if (!suffix.isEmpty())
        candidates << stem + suffix + QLatin1Char('w');
    candidates << stem + QStringLiteral("wld");
    for (const QString& c : candidates) {
        // Other programs write the suffix in either case.
        for (const QString& name : {c, stem + c.mid(stem.size()).toUpper(), stem + c.mid(stem.size()).toLower()}) {
            if (QFileInfo(name).isFile())
                return name;
        }
    }
    return QString();
}

// The size is handed out as soon as it is known, so the caller has it even when no placement is
// found. The placement is written only together with Placed.
GmGeorefStatus GeoreferencePicture(const QString& path, GmPicturePlacement& placement, int* width, int* height)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return GmGeorefStatus::Unreadable;
    if (width)
        *width = size.width();
    if (height)
        *height = size.height();

    double gt[6] = {0, 1, 0, 0, 0, 1};
    bool have = false;
    {
        zr::gdal::RegisterDrivers();
        zr::gdal::QuietErrors quiet;
        zr::gdal::ThreadConfig config;
        // Keeps GDAL from using an .aux.xml file beside the picture, which could supply a
        // georeference of its own.
        config.Set("GDAL_PAM_ENABLED", "NO");
        // Only a GeoTIFF's own tags are asked for here: the world file is
        // read below, as other programs write it (GDAL would take a damaged
        // one, reading a bad number as 0).
        const char* const drivers[] = {"GTiff", nullptr};
        const char* const options[] = {"GEOREF_SOURCES=INTERNAL", nullptr};
        GDALDatasetH ds = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, options,
                                     nullptr);
        if (ds) {
            if (GDALGetGeoTransform(ds, gt) == CE_None) {
                // A transform that only counts pixels, with y in either direction, says nothing
                // about the ground, so the world file is tried instead.
                const bool identity = gt[0] == 0 && gt[1] == 1 && gt[2] == 0 && gt[3] == 0 && gt[4] == 0 &&
                                      (gt[5] == 1 || gt[5] == -1);
                have = !identity;
            }
            GDALClose(ds);
        }
    }
    if (!have) {
        const QString world = FindWorldFile(path);
        if (world.isEmpty())
            return GmGeorefStatus::None;
        const std::optional<std::vector<double>> w = ReadWorldFile(world);
        if (!w)
            return GmGeorefStatus::None;
        const std::vector<double>& v = *w;
        // World files give the centre of the upper-left pixel.
        gt[1] = v[0];
        gt[4] = v[1];
        gt[2] = v[2];
        gt[5] = v[3];
        // Moves from the pixel's centre to its outer corner, half a pixel each way: with pixels of
        // 10 and -10 and a centre at 1005, 1995, the corner is 1000, 2000.
        gt[0] = v[4] - v[0] / 2 - v[2] / 2;
        gt[3] = v[5] - v[1] / 2 - v[3] / 2;
    }
    // A damaged or absurd georeference (a NaN, 1e308 overflowing into the
    // far edge) places nothing: the user types the corners instead.
    for (const double v : gt)
        if (!std::isfinite(v))
            return GmGeorefStatus::None;
    // Must follow the test for finite values, since a NaN is unequal to 0 and would count as
    // rotation.
    if (gt[2] != 0 || gt[4] != 0)
        return GmGeorefStatus::Rotated;
    if (gt[1] == 0 || gt[5] == 0)
        return GmGeorefStatus::None;
    // Either pixel size may be negative, so the edges are sorted. From 2000 with 100 rows of -10,
    // y1 is 1000 and becomes the bottom.
    const double x0 = gt[0], x1 = gt[0] + size.width() * gt[1];
    const double y0 = gt[3], y1 = gt[3] + size.height() * gt[5];
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double bottom = std::min(y0, y1), top = std::max(y0, y1);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top) ||
        !(left < right) || !(bottom < top))
        return GmGeorefStatus::None;
    placement.left = left;
    placement.right = right;
    placement.bottom = bottom;
    placement.top = top;
    return GmGeorefStatus::Placed;
}

// The text form is tested first. Otherwise the first four bytes or the suffix is enough for the
// binary form; a file that can't be opened gives no bytes and is judged by suffix alone. Whatever
// remains goes to OGR without being tried here.
GmVectorKind ClassifyVectorFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList kMapGisSuffixes = {QStringLiteral("wt"),  QStringLiteral("wl"),  QStringLiteral("wp"),
                                                QStringLiteral("wat"), QStringLiteral("wal"), QStringLiteral("wap")};
    if (strata::GmIsMapGisText(path))
        return GmVectorKind::MapGisText;
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(4);
    const bool tagged = head.size() >= 4 && head.toUpper() == "WMAP";
    if (!tagged && !kMapGisSuffixes.contains(suffix))
        return GmVectorKind::Ogr;
    return GmVectorKind::MapGisBinary;
}

QString GmBaseName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

} // namespace zr::geomodel
