// The section page's record inside the section and integrated map files: the
// view records, the page setup, the page's base fields, the draw context
// state, then every group as key, type code and the group's own record, in
// ascending draw order.
#include "ZrSecBasemap.h"

#include "CBaseGroup.h"
#include "MapDrawContext.h"
#include "MapGroupType.h"
#include "MapProgress.h"
#include "ZrLayerTree.h"

#if __has_include("CSecHTYStack.h")
#include "CSecHTYStack.h"
#define ZR_SEC_ARCHIVE_HISTORY 1
#endif

#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"

#include <QIODevice>
#include <QPoint>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zr::model {

namespace {

const QString kSecTagName = QStringLiteral("SecBasemap");
const QString kSecTag = QStringLiteral("SecBasemap_1.1.5");

// View records keep their rectangles maximum before minimum on each axis;
// the page's own rectangles are written minimum first.
void WriteViewBox(CArchive& ar, const D2DBox& b) { ar << b.xmax << b.xmin << b.ymax << b.ymin; }
void ReadViewBox(CArchive& ar, D2DBox& b) { ar >> b.xmax >> b.xmin >> b.ymax >> b.ymin; }
void WritePageBox(CArchive& ar, const D2DBox& b) { ar << b.xmin << b.xmax << b.ymin << b.ymax; }
void ReadPageBox(CArchive& ar, D2DBox& b) { ar >> b.xmin >> b.xmax >> b.ymin >> b.ymax; }

// Flags are written 0 or 1; any non-zero byte reads as set.
bool ReadFlag(CArchive& ar)
{
    std::uint8_t b = 0;
    ar >> b;
    return b != 0;
}

// The fewest bytes a view record of that version can take: the one-byte
// length of an empty name and every fixed-size item the version holds.
qint64 MinViewRecordBytes(int version)
{
    qint64 n = 1 + 3 + 4 + 4 + 4 + 32 + 4;
    if (version >= ZrSecBasemap::kArchiveVersionKind)
        n += 4 + 8;
    if (version >= ZrSecBasemap::kArchiveVersionFrameColor)
        n += 4;
    if (version >= ZrSecBasemap::kArchiveVersionCoaxial)
        n += 1;
    if (version >= ZrSecBasemap::kArchiveVersionExtra)
        n += 32;
    if (version >= ZrSecBasemap::kArchiveVersionMargins)
        n += 32;
    if (version >= ZrSecBasemap::kArchiveVersionLayout)
        n += 4;
    return n;
}

// A group holds at least its key's length byte, its type code and the
// length byte of its own record's tag.
constexpr qint64 kMinGroupRecordBytes = 1 + 4 + 1;

[[noreturn]] void ThrowBadPage(const QString& english, const QString& chinese)
{
    throw CArchiveException(CArchiveException::badSchema, english + QStringLiteral("\n") + chinese);
}

void StepOrCancel(CArchive& ar)
{
    const QIODevice* f = ar.GetFile();
    const qint64 pos = f ? f->pos() : 0;
    const qint64 size = f ? f->size() : 0;
    if (!StepGlobalProgress(pos, size))
        ThrowBadPage(QStringLiteral("Loading the map was cancelled."), QStringLiteral("地图加载已取消。"));
}

void WriteView(CArchive& ar, const ParentName& v)
{
    ar << v.strName << v.bVisible << v.bShowFrame << v.bMovable;
    ar << static_cast<std::int32_t>(v.nImage) << static_cast<std::int32_t>(v.nId)
       << static_cast<std::int32_t>(v.nParentId);
    WriteViewBox(ar, v.rcView);
    ar << static_cast<std::int32_t>(v.nOrder) << static_cast<std::int32_t>(v.nKind) << v.dScale
       << static_cast<std::int32_t>(v.clrFrame) << v.bCoaxial;
    WriteViewBox(ar, v.rcExtra);
    WriteViewBox(ar, v.InnerFrame());
    ar << static_cast<std::int32_t>(v.nLayout);
}

ParentName ReadView(CArchive& ar, int version)
{
    ParentName v;
    // Records from before the kind was stored all describe plan-map views.
    v.nKind = kViewKindPlan;
    std::int32_t image = 0, id = 0, parent = 0, order = 0;
    ar >> v.strName;
    v.bVisible = ReadFlag(ar);
    v.bShowFrame = ReadFlag(ar);
    v.bMovable = ReadFlag(ar);
    ar >> image >> id >> parent;
    ReadViewBox(ar, v.rcView);
    ar >> order;
    v.nImage = image;
    v.nId = id;
    v.nParentId = parent;
    v.nOrder = order;
    if (version >= ZrSecBasemap::kArchiveVersionKind) {
        std::int32_t kind = 0;
        ar >> kind >> v.dScale;
        v.nKind = kind;
    }
    if (version >= ZrSecBasemap::kArchiveVersionFrameColor) {
        std::int32_t color = 0;
        ar >> color;
        v.clrFrame = color;
    }
    if (version >= ZrSecBasemap::kArchiveVersionCoaxial)
        v.bCoaxial = ReadFlag(ar);
    if (version >= ZrSecBasemap::kArchiveVersionExtra)
        ReadViewBox(ar, v.rcExtra);
    if (version >= ZrSecBasemap::kArchiveVersionMargins) {
        D2DBox insets;
        ReadViewBox(ar, insets);
        v.SetInnerFrame(insets);
    }
    if (version >= ZrSecBasemap::kArchiveVersionLayout) {
        std::int32_t layout = 0;
        ar >> layout;
        v.nLayout = layout;
    }
    return v;
}

// Real pages nest a few levels (main view, section group, section); the
// page's walks over parent chains and subtrees recurse once per level.
constexpr int kMaxViewDepth = 256;

// The page walks its views by id and parent id (subtrees, parent chains):
// ids must be unique, the parent links must end at the top, and not too far
// from it. A damaged file that breaks this is refused rather than sending
// those walks round in circles or deeper than the stack goes.
void CheckViewTree(const std::vector<ParentName>& views)
{
    std::unordered_map<int, std::size_t> byId;
    byId.reserve(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        const int id = views[i].nId;
        if (id < 0)
            ThrowBadPage(QStringLiteral("A view has the invalid id %1.").arg(id),
                         QStringLiteral("视图编号 %1 无效。").arg(id));
        if (!byId.emplace(id, i).second)
            ThrowBadPage(QStringLiteral("Two views have the id %1.").arg(id),
                         QStringLiteral("两个视图的编号均为 %1。").arg(id));
    }
    // The depth of every view (1 at the top); 0 not known yet, -1 on the
    // current walk.
    std::vector<int> depth(views.size(), 0);
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < views.size(); ++start) {
        walk.clear();
        int above = 0;
        std::size_t i = start;
        for (;;) {
            if (depth[i] > 0) {
                above = depth[i];
                break;
            }
            if (depth[i] < 0)
                ThrowBadPage(QStringLiteral("The view \"%1\" is its own ancestor.").arg(views[i].strName),
                             QStringLiteral("视图“%1”是其自身的上级视图。").arg(views[i].strName));
            depth[i] = -1;
            walk.push_back(i);
            const auto parent = byId.find(views[i].nParentId);
            // -1 and ids without a record end the chain at the top.
            if (views[i].nParentId == -1 || parent == byId.end())
                break;
            i = parent->second;
        }
        for (auto w = walk.rbegin(); w != walk.rend(); ++w) {
            depth[*w] = ++above;
            if (above > kMaxViewDepth)
                ThrowBadPage(QStringLiteral("The view \"%1\" is nested more than %2 levels deep.")
                                 .arg(views[*w].strName)
                                 .arg(kMaxViewDepth),
                             QStringLiteral("视图“%1”的嵌套超过 %2 层。").arg(views[*w].strName).arg(kMaxViewDepth));
        }
    }
}

} // namespace

void ZrSecBasemap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    // Read into a fresh page; this one changes only when everything was read.
    ZrSecBasemap fresh;
    fresh.m_filePath = m_filePath;
    fresh.ReadInto(ar);
    TakeContentsFrom(fresh);
}

std::unique_ptr<ZrSecBasemap> ZrSecBasemap::Load(CArchive& ar, const QString& filePath)
{
    auto page = std::make_unique<ZrSecBasemap>();
    page->m_filePath = filePath;
    page->ReadInto(ar);
    return page;
}

void ZrSecBasemap::Store(CArchive& ar)
{
    ar << kSecTag;
    ar << static_cast<std::int32_t>(m_views.size());
    for (const ParentName& v : m_views)
        WriteView(ar, v);

    const PageSetupParam& s = m_pageSetup;
    ar << s.strPaperName << static_cast<std::int32_t>(s.nLayout) << s.dWidth << s.dHeight << s.dTopMargin
       << s.dLeftMargin << s.dBottomMargin << s.dRightMargin;

    ar << m_currentGroupName << static_cast<std::int32_t>(m_currentGroupViewId);
    WritePageBox(ar, m_dataRange);
    WritePageBox(ar, m_fullExtent);
    WritePageBox(ar, m_mapDataRect);
    WritePageBox(ar, m_pageRect);
    ar << m_scaleX << m_scaleY;

    ar << m_drawContext->GetZoom();
    const QPoint origin = m_drawContext->GetDeviceOrigin();
    ar << static_cast<std::int32_t>(origin.x()) << static_cast<std::int32_t>(origin.y());

    // Ascending draw order by one stable sort of the key-ordered map: with
    // the orders 0..n-1 each used once that is the order of the tree, and a
    // page whose orders have gaps or repeats (groups taken out without a
    // tree) still writes every group exactly once, equal orders by key.
    std::vector<std::pair<const QString*, CBaseGroup*>> list;
    list.reserve(m_groups.size());
    for (const auto& [key, g] : m_groups)
        list.emplace_back(&key, g.get());
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.second->drawOrder < b.second->drawOrder; });
    ar << static_cast<std::int32_t>(list.size());
    for (const auto& [key, g] : list) {
        ar << *key << static_cast<std::int32_t>(g->type);
        g->Serialize(ar);
    }
}

void ZrSecBasemap::ReadInto(CArchive& ar)
{
    QString tag;
    ar >> tag;
    QString name;
    int v = 0;
    ParseVersionTag(tag, name, v);
    if (name.compare(kSecTagName, Qt::CaseInsensitive) != 0 || v > kArchiveVersion)
        ThrowBadPage(QStringLiteral("Not a readable section page record: \"%1\".").arg(tag),
                     QStringLiteral("无法读取的剖面图页面记录：\"%1\"。").arg(tag));

    // The count is bounded by the bytes left before anything is reserved.
    const std::int32_t viewCount = ar.ReadCount(INT_MAX, MinViewRecordBytes(v));
    m_views.clear();
    if (ar.BytesLeft() >= 0)
        m_views.reserve(static_cast<std::size_t>(viewCount));
    for (std::int32_t i = 0; i < viewCount; ++i)
        m_views.push_back(ReadView(ar, v));
    CheckViewTree(m_views);

    PageSetupParam& s = m_pageSetup;
    std::int32_t layout = 0;
    ar >> s.strPaperName >> layout >> s.dWidth >> s.dHeight >> s.dTopMargin >> s.dLeftMargin >> s.dBottomMargin
        >> s.dRightMargin;
    s.nLayout = layout;

    std::int32_t currentViewId = -1;
    ar >> m_currentGroupName >> currentViewId;
    m_currentGroupViewId = currentViewId;
    ReadPageBox(ar, m_dataRange);
    ReadPageBox(ar, m_fullExtent);
    ReadPageBox(ar, m_mapDataRect);
    ReadPageBox(ar, m_pageRect);
    ar >> m_scaleX >> m_scaleY;

    double zoom = 1.0;
    std::int32_t ox = 0, oy = 0;
    ar >> zoom >> ox >> oy;
    m_drawContext->SetZoom(zoom);
    m_drawContext->GetDeviceOrigin() = QPoint(ox, oy);

    const std::int32_t n = ar.ReadCount(INT_MAX, kMinGroupRecordBytes);
    StepOrCancel(ar);
    for (std::int32_t i = 0; i < n; ++i) {
        // The stored key is not used: the group is filed under the key its
        // own name and view id give.
        QString key;
        std::int32_t type = 0;
        ar >> key >> type;
        QString message;
        std::unique_ptr<CBaseGroup> group = CreateGroupForType(type, &message);
        if (!group)
            throw CArchiveException(CArchiveException::badSchema, message);
        group->Serialize(ar);
        const QString groupName = group->GetName();
        const QString viewName = group->GetViewName();
        const int viewId = group->GetViewId();
        // A later group under the same key takes the earlier one's place. The
        // earlier one is only dropped: removing it for good would delete its
        // grid property file, which the later one names too, and a load
        // leaves the files on disk alone.
        if (CBaseGroup* earlier = FindGroup(ViewGroupKey(groupName, viewId)))
            DetachGroup(earlier);
        AddGroup(groupName, std::move(group), viewName, viewId, false);
        StepOrCancel(ar);
    }
}

void ZrSecBasemap::TakeContentsFrom(ZrSecBasemap& other)
{
    // The old groups go first, together with every tree item and history
    // record that refers to them: the fresh page's empty history comes over,
    // the old one leaves with the fresh page.
    std::swap(m_history, other.m_history);
#ifdef ZR_SEC_ARCHIVE_HISTORY
    if (m_history)
        m_history->SetOwner(this);
    if (other.m_history)
        other.m_history->SetOwner(&other);
#endif
    if (m_layerTree)
        ClearLayerTree();
    m_selectedGroup = nullptr;
    m_groups = std::move(other.m_groups);
    other.m_groups.clear();
    m_cursorValid = false;
    NoteGroupsChanged();
    for (auto& [key, g] : m_groups) {
        g->SetOwner(this);
        g->treeItem = nullptr;
    }

    m_views = std::move(other.m_views);
    other.m_views.clear();
    m_pageSetup = other.m_pageSetup;
    m_currentGroupName = other.m_currentGroupName;
    m_currentGroupViewId = other.m_currentGroupViewId;
    m_dataRange = other.m_dataRange;
    m_fullExtent = other.m_fullExtent;
    m_mapDataRect = other.m_mapDataRect;
    m_pageRect = other.m_pageRect;
    m_scaleX = other.m_scaleX;
    m_scaleY = other.m_scaleY;
    m_viewsExtent = D2DBox();
    // The context object stays (views hold it); it takes the stored view.
    m_drawContext->SetZoom(other.m_drawContext->GetZoom());
    m_drawContext->GetDeviceOrigin() = other.m_drawContext->GetDeviceOrigin();

    if (m_layerTree)
        RebuildLayerTree(true);
}

} // namespace zr::model
