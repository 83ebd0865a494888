/*
 * Warps a picture onto a section page through its control points and shows it as a section grid
 * layer, either a new one or the grid of the same name in that view. The points go through the
 * section's frame and geometry to page coordinates, the rectifier writes a file, and that file is
 * installed under its final name and loaded into a layer still apart from the page. A failure up
 * to that load returns early, and the file holder restores the earlier file. After it the file is
 * kept and the page, its history and the document's modified flag follow.
 */
#include "section/dialogs/SectionImageImport.h"

#include "app/progress/ZrBusyGuard.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/model/import/GcpRectify.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrWaitCursor.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionOutlineExport.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;

namespace {

// A thin-plate spline needs three points that span an area.
constexpr std::size_t kImageMinControlPoints = 3;

void ImageMessage(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, parent);
}

// Shows the reason and also returns it in the outcome, so it serves the failures that have not
// been reported to the user yet.
SectionImageOutcome Refuse(const QString& why, QWidget* parent)
{
    ImageMessage(why, parent);
    SectionImageOutcome outcome;
    outcome.result = SectionImageResult::Refused;
    outcome.why = why;
    return outcome;
}

// Zero is excluded because SectionPictureFrame divides by the scales.
bool UsableScale(double s) { return std::isfinite(s) && s != 0.0; }

// The resampled picture a layer shows is read again from its file whenever
// the map is opened. A new one is therefore written beside a file already
// there and takes its name only for the load; unless the import is kept,
// the file goes back to what it was (a file that was not there goes).
class ResampledFile {
public:
    // Whether the file existed is fixed here and later decides the write path and the restoring,
    // so the object must be built before anything is written to the path.
    explicit ResampledFile(QString path) : m_path(std::move(path)), m_existed(QFileInfo::exists(m_path)) {}
    ResampledFile(const ResampledFile&) = delete;
    ResampledFile& operator=(const ResampledFile&) = delete;
    // A kept import drops the set-aside file. An import installed over an old file removes the new
    // one and renames the old one back. Otherwise the written file goes: the ".part" beside an
    // untouched original, or the final name itself when nothing was there before.
    ~ResampledFile()
    {
        if (m_kept) {
            QFile::remove(Backup());
        } else if (m_installed && m_existed) {
            // QFile::rename does not overwrite, so the new file has to go before the old one can
            // take its name back.
            QFile::remove(m_path);
            QFile::rename(Backup(), m_path);
        } else {
            QFile::remove(WritePath());
        }
    }

    const QString& Path() const { return m_path; }
    // Where the rectification writes.
    QString WritePath() const { return m_existed ? m_path + QStringLiteral(".part") : m_path; }
    // The written file under the final name, the old one kept aside.
    bool Install()
    {
        if (m_existed) {
            // A ".old" left from an earlier run would make the rename below fail, since
            // QFile::rename does not replace an existing file.
            QFile::remove(Backup());
            if (!QFile::rename(m_path, Backup()))
                return false;
            if (!QFile::rename(WritePath(), m_path)) {
                // The old file gets its name back at once. m_installed stays false, so the
                // destructor then removes just the ".part" file.
                QFile::rename(Backup(), m_path);
                return false;
            }
        }
        // With no earlier file the rectifier wrote straight to the final name, so there is nothing
        // to move.
        m_installed = true;
        return true;
    }
    void Keep() { m_kept = true; }

private:
    QString Backup() const { return m_path + QStringLiteral(".old"); }

    QString m_path;
    bool m_existed;
    bool m_installed = false;
    bool m_kept = false;
};

} // namespace

bool IsSectionImageSource(const CBaseGroup& layer)
{
    return SectionReferenceOf(layer).frame != nullptr;
}

SectionFrame SectionPictureFrame(const SectionFrame& source, const D2DBox& extent)
{
    SectionFrame frame = source;
    frame.PlotRect = extent;
    if (!UsableScale(source.HorzFactor) || !UsableScale(source.ScaleY))
        return frame;
    // The section values under the rectangle's sides, read through the
    // source's current mapping (x: the horizontal interval on the plot
    // width; y: the vertical range up from the plot's bottom edge).
    const D2DBox& plot = source.PlotRect;
    // With the plot starting at 100, a factor of 2 and HorzStart 10, a rectangle side at page x
    // 140 reads (140 - 100) / 2 + 10 = 30.
    const double left = (extent.xmin - plot.xmin) / source.HorzFactor + source.HorzStart;
    const double right = (extent.xmax - plot.xmin) / source.HorzFactor + source.HorzStart;
    frame.DataXMin = frame.HorzStart = left;
    frame.DataXMax = frame.HorzEnd = right;
    frame.ScaleX = source.HorzFactor;
    // Page y grows downwards, so the rectangle's ymax gives the smallest section value. With
    // plot.ymax 500, ScaleY 2 and DataYMin 0, sides at 460 and 300 give a range of 20 to 100.
    frame.DataYMin = (plot.ymax - extent.ymax) / source.ScaleY + source.DataYMin;
    frame.DataYMax = (plot.ymax - extent.ymin) / source.ScaleY + source.DataYMin;
    return frame;
}

bool CheckSectionImageFiles(const QString& imagePath, const QString& gcpPath, QWidget* parent, QString& why)
{
    // The picture is tested first, so when both files are missing only the picture is named. A
    // directory of that name counts as missing too.
    if (!QFileInfo(imagePath).isFile())
        why = Tr("Image %1 does not exist!", "图像 %1 不存在！").arg(imagePath);
    else if (!QFileInfo(gcpPath).isFile())
        why = Tr("Registration file %1 does not exist!", "配准文件 %1 不存在！").arg(gcpPath);
    else
        return true;
    ImageMessage(why, parent);
    return false;
}

SectionImageOutcome ImportSectionImage(const SectionImageRequest& request)
{
    SectionImageOutcome outcome;
    if (!request.page || !request.section)
        return outcome;
    ZrSecBasemap& page = *request.page;
    CBaseGroup* section = request.section;
    const SectionReference reference = SectionReferenceOf(*section);
    if (page.FindGroup(page.GroupKey(section)) != section || !reference.frame || !reference.geometry)
        return outcome;
    QWidget* parent = request.parent;

    QString why;
    if (!CheckSectionImageFiles(request.imagePath, request.gcpPath, parent, why)) {
        // The check has already shown its message, so the outcome is filled by hand; Refuse would
        // show the text a second time.
        outcome.result = SectionImageResult::Refused;
        outcome.why = why;
        return outcome;
    }

    // The control points, from survey coordinates to the page.
    zr::mapimport::GcpSet points;
    std::vector<GDAL_GCP> gcps;
    if (!points.ReadGcpFile(request.gcpPath) || !points.GetGdalGcps(gcps) || gcps.size() < kImageMinControlPoints)
        return Refuse(Tr("The registration file %1 holds fewer than three control points that can be read.",
                         "配准文件 %1 中可读取的控制点少于三个。")
                          .arg(request.gcpPath),
                      parent);
    for (GDAL_GCP& g : gcps) {
        double px = 0.0;
        double py = 0.0;
        // The results go through px and py so that all three survey values are read before any is
        // overwritten. The pixel side of the control point is left alone.
        WorldToPage(*reference.frame, *reference.geometry, g.dfGCPX, g.dfGCPY, g.dfGCPZ, px, py);
        g.dfGCPX = px;
        g.dfGCPY = py;
        // The vertical value has gone into the page position, so no height is left for the
        // rectification.
        g.dfGCPZ = 0.0;
    }

    const QString outputPath = zr::mapimport::RectifiedImagePathFor(request.imagePath);
    const QString name = CComUtil::GetFileName(request.imagePath);
    const int viewId = section->GetViewId();
    const QString viewName = section->GetViewName();
    CBaseGroup* existing = page.FindGroupInView(name, viewId);
    // Both the type and the class must match, since the layer is refilled through the CSectionGrid
    // interface. Any other layer of that name is refused below rather than overwritten.
    auto* refill = existing && existing->type == zr::model::kGroupTypeSectionGrid
                       ? dynamic_cast<CSectionGrid*>(existing)
                       : nullptr;
    if (existing && !refill)
        return Refuse(Tr("The view already has a layer named \"%1\" that is not a section grid; rename it to import "
                         "the picture.",
                         "视图中已有名为“%1”的图层，但它不是剖面网格；请先将其改名再导入图片。")
                          .arg(name),
                      parent);
    if (!existing) {
        // The check gets a copy, so outputPath keeps the name that the steps below write, load and
        // store.
        QString checked = outputPath;
        if (!ProcessTools::CheckFileCreate(checked, 0)) {
            outcome.result = SectionImageResult::Refused;
            outcome.why = Tr("Cannot write %1", "无法写入 %1").arg(outputPath);
            return outcome;
        }
    }

    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    // From here on each early return runs the destructor, which puts the file back as it was.
    ResampledFile output(outputPath);
    QString rectified;
    {
        // The wait cursor and the busy guard live in this block only, so they have ended before a
        // refusal opens its message box.
        zr::ZrWaitCursor wait;
        std::optional<ZrBusyGuard> busy;
        if (request.doc)
            busy.emplace(request.doc);
        rectified = request.rectify
                        ? request.rectify(gcps, request.imagePath, xmin, xmax, ymin, ymax, output.WritePath())
                        : zr::mapimport::RectifyImageByGdalGcps(gcps, request.imagePath, xmin, xmax, ymin, ymax,
                                                                output.WritePath());
    }
    // Just the emptiness of the returned path counts. Install takes the file from WritePath(), so
    // a custom rectifier must write to the output path it is given.
    if (rectified.isEmpty())
        return Refuse(QStringLiteral("Faied to resample image!") + QLatin1Char('\n') + request.imagePath +
                          QLatin1Char('\n') + request.gcpPath,
                      parent);
    if (!output.Install())
        return Refuse(Tr("Cannot write %1", "无法写入 %1").arg(outputPath), parent);

    // The picture is loaded before the page changes, so a picture that
    // cannot be loaded leaves the page (and a layer being refilled) as it
    // was.
    const D2DBox extent(xmin, xmax, ymin, ymax);
    // Declared after output, so on a refusal the layer is destroyed first and the file is restored
    // once nothing of the layer is left.
    auto fresh = std::make_unique<CSectionGrid>();
    fresh->MapName = name;
    fresh->LayoutRect = *page.GetPageRect();
    // Frame and geometry are copied into the new layer, so nothing below reads through the
    // section's reference while layers on the page change.
    fresh->Frame = SectionPictureFrame(*reference.frame, extent);
    fresh->Geometry = *reference.geometry;
    if (!fresh->LoadImageFile(output.Path())) {
        const QString reason = fresh->GetBuildMessage();
        return Refuse(QStringLiteral("Faied to import image!") + QLatin1Char('\n') + outputPath +
                          (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason),
                      parent);
    }
    // The last step that could refuse has passed, so the new file stays for the layer that will
    // show it.
    output.Keep();

    std::optional<ZrBusyGuard> busy;
    std::optional<zr::MapEditScope> scope;
    if (request.doc) {
        busy.emplace(request.doc);
        scope.emplace(request.doc);
    }
    zr::model::CSecHTYStack* history = page.GetHistory();
    CSectionGrid* placed = nullptr;
    if (refill) {
        // The history keeps the layer as it was; the copy it leaves on the
        // page (name, view, visibility and place in the tree kept) takes
        // the new picture and frame.
        CSectionGrid* target = refill;
        if (history) {
            // The count before recording marks where to cut the history if the copy turns out to
            // be unusable.
            const int before = history->GetCount();
            CBaseGroup* copy = history->RecordEditGroup(refill);
            if (auto* typed = dynamic_cast<CSectionGrid*>(copy)) {
                target = typed;
            } else if (copy) {
                // A copy of another class cannot take the picture. Its record is undone and
                // dropped, and target still points at the original layer, which is then filled
                // directly.
                history->Undo();
                history->DiscardFrom(before);
            }
        }
        target->MapName = fresh->MapName;
        target->LayoutRect = fresh->LayoutRect;
        target->Frame = fresh->Frame;
        target->Geometry = fresh->Geometry;
        target->ClearFeatures();
        target->SetGridPath(outputPath);
        // Copies of an image share its pixels.
        target->SetImage(std::make_unique<CmImage>(*fresh->GetImage()));
        target->SetDataExtent(target->Frame.PlotRect);
        placed = target;
        outcome.result = SectionImageResult::Refilled;
    } else {
        // The page takes ownership here and fresh is empty afterwards, so later steps use placed.
        placed = static_cast<CSectionGrid*>(page.AddGroup(name, std::move(fresh), viewName, viewId, true));
        outcome.result = SectionImageResult::Added;
    }
    if (const zr::model::ParentName* view = page.GetViewById(viewId)) {
        const D2DBox rect = view->rcView;
        page.RescaleView(viewId, rect, rect);
    }
    // A new layer is recorded once it is on the page, whereas a refill was recorded before its
    // content changed.
    if (history && outcome.result == SectionImageResult::Added && placed)
        history->RecordAddGroup(placed);
    if (request.doc)
        request.doc->SetModifiedFlag(true);
    outcome.layer = placed;
    return outcome;
}

SectionImageOutcome ImportSectionImageInto(ZrSecBasemap& page, const QString& viewName, const QString& sectionName,
                                           const QString& imagePath, const QString& gcpPath)
{
    // Views under different parents may share a name, so the search goes on past a view without a
    // fitting layer; the first one that has it is used.
    for (const zr::model::ParentName& view : page.Views()) {
        if (view.strName != viewName)
            continue;
        CBaseGroup* layer = page.FindGroupInView(sectionName, view.nId);
        if (layer && IsSectionImageSource(*layer)) {
            SectionImageRequest request;
            // Document, parent and rectifier stay empty, so the import runs without an edit scope,
            // with message boxes that have no owner, and with the GDAL rectification.
            request.page = &page;
            request.section = layer;
            request.imagePath = imagePath;
            request.gcpPath = gcpPath;
            return ImportSectionImage(request);
        }
    }
    // This refusal is reported through the outcome alone, with no message box.
    SectionImageOutcome outcome;
    outcome.result = SectionImageResult::Refused;
    outcome.why = QStringLiteral("%1 has no section %2 in a view %3").arg(page.GetFilePath(), sectionName, viewName);
    return outcome;
}

} // namespace zr::section
