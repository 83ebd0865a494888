// The plan page's record inside the map file: the page's own fields, then
// every group as key, type code and the group's own record, in draw order.
#include "ZrBasemap.h"

#include "CBaseGroup.h"
#include "MapDrawContext.h"
#include "MapGroupType.h"
#include "MapProgress.h"
#include "MaskPolygons.h"
#include "PaperTables.h"
#include "ZrHtyStack.h"
#include "ZrLayerTree.h"

#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"

#include <QIODevice>

#include <algorithm>
#include <climits>

namespace zr::model {

namespace {

const QString kTagName = QStringLiteral("Basemap");

void WriteBox(CArchive& ar, const D2DBox& b) { ar << b.xmin << b.xmax << b.ymin << b.ymax; }

void ReadBox(CArchive& ar, D2DBox& b) { ar >> b.xmin >> b.xmax >> b.ymin >> b.ymax; }

void WriteFlags(CArchive& ar, const std::map<QString, bool>& flags)
{
    ar << static_cast<std::int32_t>(flags.size());
    for (const auto& [name, flag] : flags)
        ar << name << flag;
}

void ReadFlags(CArchive& ar, std::map<QString, bool>& flags)
{
    // Each entry holds at least a one-byte length and the flag byte.
    const std::int32_t n = ar.ReadCount(INT_MAX, 2);
    for (std::int32_t i = 0; i < n; ++i) {
        QString name;
        bool flag = false;
        ar >> name >> flag;
        flags[name] = flag;
    }
}

void StepOrCancel(CArchive& ar)
{
    const QIODevice* f = ar.GetFile();
    const qint64 pos = f ? f->pos() : 0;
    const qint64 size = f ? f->size() : 0;
    if (!StepGlobalProgress(pos, size))
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("Loading the map was cancelled.\n地图加载已取消。"));
}

} // namespace

void ZrBasemap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    // Read into a fresh page; this one changes only when everything was read.
    ZrBasemap fresh;
    fresh.m_filePath = m_filePath;
    fresh.ReadInto(ar);
    TakeContentsFrom(fresh);
}

std::unique_ptr<ZrBasemap> ZrBasemap::Load(CArchive& ar, const QString& filePath)
{
    auto page = std::make_unique<ZrBasemap>();
    page->m_filePath = filePath;
    page->ReadInto(ar);
    return page;
}

void ZrBasemap::Store(CArchive& ar)
{
    ar << QStringLiteral("Basemap_1.5.0");
    WriteFlags(ar, m_viewVisible);
    WriteFlags(ar, m_viewMovable);
    ar << static_cast<std::int32_t>(m_rangeNeedsTransform);
    WriteBox(ar, m_dataRange);
    WriteBox(ar, m_mapDataRect);
    WriteBox(ar, m_pageRect);
    WriteBox(ar, m_fullExtent);
    ar << m_paper->Media << m_paper->Width << m_paper->Height;
    const ZrTemplate& t = *m_template;
    ar << t.name << static_cast<std::int32_t>(t.Rotation) << t.paperName;
    ar << t.in_Top << t.in_Bottom << t.in_Left << t.in_Right << t.out_Top << t.out_Bottom << t.out_Left
       << t.out_Right << t.frameSize << t.DataExtend;
    ar << m_unitName << m_csName << m_proj4;
    ar << m_scaleX << m_scaleY << m_scaleDenominator;
    ar << m_currentGroupName;
    ar << m_drawContext->GetZoom();
    const QPoint origin = m_drawContext->GetDeviceOrigin();
    ar << static_cast<std::int32_t>(origin.x()) << static_cast<std::int32_t>(origin.y());

    // Ascending draw order; with the orders 0..n-1 each once (the tree keeps
    // them so) that is the order of the tree. Pages whose orders have gaps or
    // repeats (groups removed without a tree) still write every group once:
    // by draw order, then key.
    const std::vector<CBaseGroup*> list = GroupsInDrawOrder();
    ar << static_cast<std::int32_t>(list.size());
    for (CBaseGroup* g : list) {
        ar << GroupKey(g) << static_cast<std::int32_t>(g->type);
        g->Serialize(ar);
    }
}

void ZrBasemap::ReadInto(CArchive& ar)
{
    QString tag;
    ar >> tag;
    QString name;
    int v = 0;
    ParseVersionTag(tag, name, v);
    if (name.compare(kTagName, Qt::CaseInsensitive) != 0 || v > kArchiveVersion)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("Not a readable map page record: \"%1\".\n无法读取的地图页面记录：\"%1\"。")
                                    .arg(tag));

    ReadFlags(ar, m_viewVisible);
    ReadFlags(ar, m_viewMovable);
    if (v > 10000) {
        std::int32_t flag = 0;
        ar >> flag;
        m_rangeNeedsTransform = flag;
    }
    ReadBox(ar, m_dataRange);
    ReadBox(ar, m_mapDataRect);
    ReadBox(ar, m_pageRect);
    ReadBox(ar, m_fullExtent);

    ZrTemplate& t = *m_template;
    if (v < 10400) {
        std::int32_t ignored = 0;
        std::uint8_t ignoredByte = 0;
        float w = 0, h = 0;
        ar >> m_paper->Media >> ignored >> ignored >> w >> h;
        m_paper->Width = w;
        m_paper->Height = h;
        std::int32_t rotation = 0;
        ar >> ignoredByte >> ignored >> rotation;
        t.Rotation = rotation;
        float inBottom = 0, outer = 0, inLeft = 0, inRight = 0, inTop = 0;
        ar >> inBottom >> outer >> inLeft >> inRight >> inTop;
        t.in_Bottom = inBottom;
        t.in_Left = inLeft;
        t.in_Right = inRight;
        t.in_Top = inTop;
        t.out_Top = t.out_Bottom = t.out_Left = t.out_Right = outer;
        ar >> t.paperName >> t.name;
        ar >> ignored >> ignored >> ignored;
        t.frameSize = 0.2;
        t.DataExtend = 1.0;
        double W = m_paper->Width;
        double H = m_paper->Height;
        if (t.Rotation != 0)
            std::swap(W, H);
        const double m = t.out_Left;
        m_pageRect = D2DBox(m + 0.2 + t.in_Left, W - m - 0.2 - t.in_Right, m + 0.2 + t.in_Top,
                            H - m - 0.2 - t.in_Bottom);
    } else {
        ar >> m_paper->Media >> m_paper->Width >> m_paper->Height;
        std::int32_t rotation = 0;
        ar >> t.name >> rotation >> t.paperName;
        t.Rotation = rotation;
        ar >> t.in_Top >> t.in_Bottom >> t.in_Left >> t.in_Right >> t.out_Top >> t.out_Bottom >> t.out_Left
            >> t.out_Right >> t.frameSize >> t.DataExtend;
    }
    ar >> m_unitName >> m_csName;
    if (v > 10200)
        ar >> m_proj4;
    ar >> m_scaleX >> m_scaleY >> m_scaleDenominator;
    ar >> m_currentGroupName;
    double zoom = 1.0;
    std::int32_t ox = 0, oy = 0;
    ar >> zoom >> ox >> oy;
    m_drawContext->SetZoom(zoom);
    m_drawContext->GetDeviceOrigin() = QPoint(ox, oy);

    if (v < 10500) {
        // Older pages carried masks of their own; masks now belong to groups.
        const std::int32_t masks = ar.ReadCount(INT_MAX, 2);
        for (std::int32_t i = 0; i < masks; ++i) {
            QString maskName;
            ar >> maskName;
            MaskPolygons dropped;
            dropped.Serialize(ar);
        }
    }

    // Each group holds at least a key length byte, its type code and the tag
    // of its own record.
    const std::int32_t n = ar.ReadCount(INT_MAX, 6);
    StepOrCancel(ar);
    for (std::int32_t i = 0; i < n; ++i) {
        QString key;
        std::int32_t type = 0;
        ar >> key >> type;
        QString message;
        std::unique_ptr<CBaseGroup> group = CreateGroupForType(type, &message);
        if (!group)
            throw CArchiveException(CArchiveException::badSchema, message);
        CBaseGroup* g = AddGroupToView(key, std::move(group), false);
        // Colour legends before 1.2.0 stored only their group part.
        if (type == kGroupTypeLegend && v < 10200)
            g->CBaseGroup::Serialize(ar);
        else
            g->Serialize(ar);
        // The group's record carries its name again; the page keys by name,
        // so a record that disagrees with its key takes the key.
        g->name = key;
        StepOrCancel(ar);
    }
}

void ZrBasemap::TakeContentsFrom(ZrBasemap& other)
{
    // The old groups go first, together with every tree item and history
    // record that refers to them.
    m_history = std::make_unique<ZrHtyStack>();
    m_history->SetOwner(this);
    if (m_layerTree)
        m_layerTree->DeleteAllItems();
    m_selectedGroup = nullptr;
    m_groups = std::move(other.m_groups);
    other.m_groups.clear();
    m_cursorValid = false;
    NoteGroupsChanged();
    for (auto& [key, g] : m_groups) {
        g->SetOwner(this);
        g->treeItem = nullptr;
    }

    *m_paper = *other.m_paper;
    *m_template = *other.m_template;
    m_currentGroupName = other.m_currentGroupName;
    m_currentGroupViewId = other.m_currentGroupViewId;
    m_dataRange = other.m_dataRange;
    m_fullExtent = other.m_fullExtent;
    m_mapDataRect = other.m_mapDataRect;
    m_pageRect = other.m_pageRect;
    m_scaleX = other.m_scaleX;
    m_scaleY = other.m_scaleY;
    m_rangeNeedsTransform = other.m_rangeNeedsTransform;
    m_proj4 = other.m_proj4;
    m_csName = other.m_csName;
    m_dataOutline = std::move(other.m_dataOutline);
    // The context object stays (views hold it); it takes the stored view.
    m_drawContext->SetZoom(other.m_drawContext->GetZoom());
    m_drawContext->GetDeviceOrigin() = other.m_drawContext->GetDeviceOrigin();

    m_viewVisible = std::move(other.m_viewVisible);
    m_viewMovable = std::move(other.m_viewMovable);
    m_unitName = other.m_unitName;
    m_scaleDenominator = other.m_scaleDenominator;

    if (m_layerTree)
        RebuildLayerTree(true);
}

} // namespace zr::model
