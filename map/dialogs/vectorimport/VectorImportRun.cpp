#include "map/dialogs/vectorimport/VectorImportRun.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/newmap/NewMapFileCheck.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/dialogs/vectorimport/CDlgImportNewMap.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBasemap.h"
#include "map/model/import/MapGisText.h"
#include "map/model/import/VectorFileImport.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::vectorimport {

using mapdlg::Tr;

namespace {

struct ImportedLayer {
    QString name;
    std::unique_ptr<model::CBaseGroup> layer;
};
using ImportedLayers = std::vector<ImportedLayer>;

// The layers of the files OGR reads. A DXF drawing is one file; shapefiles
// that give no layer are passed over; with MapInfo files the first that
// gives none ends the reading, the layers before it stay.
ImportedLayers ReadOgrLayers(const VectorImportFiles& files)
{
    ImportedLayers layers;
    for (const QString& name : files.names) {
        std::unique_ptr<model::CBaseGroup> layer = mapimport::ImportVectorFile(files.folder + name);
        if (!layer) {
            if (files.kind == VectorImportKind::Shp)
                continue;
            break;
        }
        layers.push_back({FileNameOf(name), std::move(layer)});
        if (files.kind == VectorImportKind::Dxf)
            break;
    }
    return layers;
}

// The MapGIS files read for `page` (their widths brought to it); a file that
// cannot be read gives no layer and the others go on. The palette is read
// once for them all, and a missing one is reported once.
ImportedLayers ReadMapGisLayers(const VectorImportFiles& files, const model::ZrBase& page)
{
    ImportedLayers layers;
    mapimport::MapGisColours colours;
    for (const QString& name : files.names) {
        std::unique_ptr<model::CBaseGroup> layer = mapimport::ReadWmapTextFile(page, files.folder + name, &colours);
        if (layer)
            layers.push_back({FileNameOf(name), std::move(layer)});
    }
    return layers;
}

// The layers onto the page of `doc` in file order, each first in its view,
// inside one edit scope (whose end draws every view of the page anew); the
// document is marked modified, since a layer added and not saved would
// otherwise be lost without a question when the map closes.
void AddImportedLayers(CMapDoc& doc, ImportedLayers layers)
{
    model::ZrBasemap* page = doc.GetBasemap();
    if (!page || layers.empty())
        return;
    MapEditScope scope(&doc);
    for (ImportedLayer& l : layers) {
        ScaleImportedText(*l.layer, *page);
        page->AddGroupToView(l.name, std::move(l.layer), true);
    }
    doc.SetModifiedFlag(true);
}

QString NoActiveMapText()
{
    return Tr("There is currently no active map! Please open or create a new one!",
              "当前没有活动的地图！请打开或新建一个地图！");
}

// The dialogs of one run: the import dialog, the map name and its "Back".
class VectorImportFlow : public QObject {
public:
    VectorImportFlow(CMainFrame& frame, VectorImportKind kind, std::function<void(bool)> ended,
                     mapdlg::MapDialogCommand* command)
        : QObject(command), m_frame(frame), m_kind(kind), m_ended(std::move(ended)), m_command(command)
    {
        const mapdlg::ProjectMapSettingsPlace place = mapdlg::ProjectMapSettings(&frame);
        m_import = new CDlgImportVector(kind, &frame);
        m_import->SetSettingsFile(place.ini, place.folder);
        m_name = new CDlgImportNewMap(&frame);
        m_name->SetSettingsFile(place.ini, place.folder);
        m_name->SetOpenMaps(newmap::OpenMapsOf(frame));
    }

    void OpenImport()
    {
        m_import->OnInitDialog();
        m_command->Open(m_import, [this](int result) { ImportEnded(result); });
    }

private:
    void ImportEnded(int result)
    {
        if (result != QDialog::Accepted) {
            End(false);
            return;
        }
        if (m_import->Choice() == kImportChoiceNewMap) {
            m_name->OnInitDialog();
            m_command->Open(m_name, [this](int) { NameEnded(); });
            return;
        }
        End(ImportIntoCurrentMap(m_frame, Files()));
    }

    void NameEnded()
    {
        switch (m_name->GetOutcome()) {
        case CDlgImportNewMap::Outcome::Cancelled:
            End(false);
            return;
        case CDlgImportNewMap::Outcome::Back:
            OpenImport();
            return;
        case CDlgImportNewMap::Outcome::Accepted:
            End(ImportIntoNewMap(m_frame, Files(), m_name->MapPath(), m_name->ScaleText()));
            return;
        }
    }

    VectorImportFiles Files() const { return {m_kind, m_import->Folder(), m_import->FileNames()}; }

    void End(bool imported)
    {
        if (m_ended)
            m_ended(imported);
    }

    CMainFrame& m_frame;
    VectorImportKind m_kind;
    std::function<void(bool)> m_ended;
    mapdlg::MapDialogCommand* m_command;
    CDlgImportVector* m_import = nullptr;
    CDlgImportNewMap* m_name = nullptr;
};

} // namespace

void ScaleImportedText(model::CBaseGroup& layer, const model::ZrBase& page)
{
    const double s = page.GetScaleY();
    if (!(s > 0))
        return;
    const double scaleX = page.GetScaleX();
    const int n = layer.GetAnnoteCount();
    for (int i = 0; i < n; ++i) {
        model::D2AnnoteFeature* a = layer.GetAnnote(i);
        if (!a)
            continue;
        a->size = a->size * 10.0 / s;
        a->SetBoundRect(a->GetTextExtent(scaleX));
    }
    if (n > 0)
        layer.FeaturesChanged();
}

bool ImportIntoNewMap(CMainFrame& frame, const VectorImportFiles& files, const QString& mapPath,
                      const QString& scaleText)
{
    model::D2DBox extent;
    ImportedLayers layers;
    if (files.kind == VectorImportKind::MapGis) {
        for (const QString& name : files.names)
            extent.Union(mapimport::GetWmapFileExtent(files.folder + name));
        // A map laid out around nothing would have no scale to speak of.
        if (extent.IsEmpty()) {
            ZrMessageBox::Warning(Tr("None of the chosen files holds any data to import!",
                                     "所选文件中没有可导入的数据！"),
                                  CMainFrame::AppTitle(), &frame);
            return false;
        }
    } else {
        layers = ReadOgrLayers(files);
        if (layers.empty())
            return false;
        for (ImportedLayer& l : layers) {
            model::D2DBox box;
            l.layer->GetDataExtent(&box);
            extent.Union(box);
        }
    }
    CMapDoc* doc = NewMapForImport(frame, mapPath, extent, scaleText);
    if (!doc)
        return false; // the layers read go with `layers`
    QPointer<CMapDoc> alive(doc);
    if (files.kind == VectorImportKind::MapGis) {
        const ZrBusyGuard busy(doc);
        layers = ReadMapGisLayers(files, *doc->GetBasemap());
    }
    if (alive)
        AddImportedLayers(*alive, std::move(layers));
    return true;
}

CChildFrameMap* FindImportTargetWindow(CMainFrame& frame)
{
    ZrChildFrame* active = frame.ActiveChildFrame();
    if (!CChildFrameMap::From(active))
        return nullptr;
    for (ZrChildFrame* f = active; f; f = frame.NextVisibleChildFrame(f)) {
        CChildFrameMap* window = CChildFrameMap::From(f);
        if (window && frame.IsFrameVisible(f))
            return window;
    }
    return nullptr;
}

bool ImportIntoCurrentMap(CMainFrame& frame, const VectorImportFiles& files)
{
    CChildFrameMap* window = FindImportTargetWindow(frame);
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    if (!doc || !doc->GetBasemap()) {
        ZrMessageBox::Show(NoActiveMapText(), CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information,
                           &frame);
        return false;
    }
    frame.ActivateChildFrame(window);
    if (ZrBusyGuard::RefuseIfBusy(doc, &frame))
        return false;
    ImportedLayers layers;
    {
        // The map stays while its layers are read (a progress step lets
        // other commands run).
        const ZrBusyGuard busy(doc);
        layers = files.kind == VectorImportKind::MapGis ? ReadMapGisLayers(files, *doc->GetBasemap())
                                                        : ReadOgrLayers(files);
    }
    AddImportedLayers(*doc, std::move(layers));
    return true;
}

void RunVectorImport(CMainFrame& frame, VectorImportKind kind, std::function<void(bool imported)> ended)
{
    // The target map is found only once the dialogs have ended.
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, mapdlg::MapDialogTarget{});
    auto* flow = new VectorImportFlow(frame, kind, std::move(ended), command);
    flow->OpenImport();
}

} // namespace zr::vectorimport
