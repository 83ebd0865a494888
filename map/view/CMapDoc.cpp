/*
 * Supplies the map-specific steps of a page document: the file tag and its check, reading and
 * writing the page, and the property files of grid layers. Grid properties are written before a
 * save and read back after a load, through one shared walk over the page's grid images. The
 * grid-window flag changes two things here: saving is refused, and closing writes the properties
 * of the first grid.
 */
#include "map/view/CMapDoc.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrText.h"

namespace zr {

namespace {

const char* const kMapDocTagName = "ZoralMap";

// Calls fn for each grid layer that has an image. A null page, a layer of another type or a grid
// without an image is passed over, so callers need no checks of their own.
template <typename Fn>
void MapDocForEachGridImage(model::ZrBasemap* page, Fn&& fn)
{
    if (!page)
        return;
    for (const auto& [key, group] : page->Groups()) {
        if (group->type != model::kGroupTypeGrid)
            continue;
        if (auto* grid = dynamic_cast<model::ZrGrid*>(group.get()))
            if (CmImage* image = grid->GetImage())
                fn(*image);
    }
}

} // namespace

CMapDoc::CMapDoc(QObject* parent) : ZrPageDocument(parent) {}

CMapDoc::~CMapDoc() = default;

// The cast is unchecked, so a page of another class would be undefined behaviour. SetBasemap
// accepts nothing but a ZrBasemap, and ReadPage loads one.
ZrBasemap* CMapDoc::GetBasemap() const
{
    // Only plan pages are ever given to a map document.
    return static_cast<ZrBasemap*>(GetPage());
}

void CMapDoc::SetBasemap(std::unique_ptr<ZrBasemap> page) { SetPage(std::move(page)); }

ZrBasemap* CMapDoc::AttachedPage(const ZrLayerTree* tree)
{
    return dynamic_cast<ZrBasemap*>(AttachedPageOf(tree));
}

CmImage* CMapDoc::GetGridImage() const
{
    model::ZrGrid* grid = GetBasemap() ? GetBasemap()->FindFirstGrid() : nullptr;
    return grid ? grid->GetImage() : nullptr;
}

void CMapDoc::BeforeSave()
{
    MapDocForEachGridImage(GetBasemap(), [](CmImage& image) { image.SaveGridProperty(); });
}

void CMapDoc::AfterLoad()
{
    MapDocForEachGridImage(GetBasemap(), [](CmImage& image) { image.LoadGridProperty(); });
}

QString CMapDoc::SaveRefusal() const
{
    return m_gridWindow ? QStringLiteral("A grid window is not saved as a map.") : QString();
}

void CMapDoc::OnCloseDocument()
{
    // This must come before the base call, which lets the page's file go. An ordinary map writes
    // its grid properties in BeforeSave instead.
    if (m_gridWindow)
        if (CmImage* image = GetGridImage())
            image->SaveGridProperty();
    ZrPageDocument::OnCloseDocument();
}

// This text has to parse to exactly kMapFileVersion. A higher version would make CheckFileTag
// refuse the program's own files, and a lower one would make ReadHeaderTail take two strings from
// them.
QString CMapDoc::FileTag() const { return QStringLiteral("ZoralMap_1.1.0"); }

int CMapDoc::CheckFileTag(const QString& tag) const
{
    QString name;
    int version = 0;
    ParseVersionTag(tag, name, version);
    // A tag without "_" has no name part and fails here too.
    if (name.compare(QLatin1String(kMapDocTagName), Qt::CaseInsensitive) != 0)
        throw CArchiveException(CArchiveException::badSchema, QStringLiteral("\"%1\" is not a map file").arg(tag));
    if (version > kMapFileVersion)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("\"%1\" was written by a newer version").arg(tag));
    return version;
}

void CMapDoc::ReadHeaderTail(CArchive& ar, int version)
{
    // Older files hold two more strings here. Their values are dropped, but they must be read so
    // that the archive stands at the start of the page.
    if (version < kMapFileVersion) {
        QString legacy;
        ar >> legacy >> legacy;
    }
}

std::unique_ptr<model::ZrBase> CMapDoc::ReadPage(CArchive& ar, int /*version*/)
{
    return ZrBasemap::Load(ar, GetPathName());
}

void CMapDoc::WritePage(CArchive& ar) { GetBasemap()->Serialize(ar); }

void CMapDoc::LoadMapLabelInfo(MapLabelInfo& info, const QString& settingsPath)
{
    // Resetting first keeps values of an earlier load from surviving in fields not read below.
    info = MapLabelInfo();
    const QString section = QStringLiteral("MAP_LABEL");
    auto text = [&](const char* key) {
        return GetPrivateProfileString(section, QString::fromLatin1(key), QString(), settingsPath).left(255);
    };
    info.company = text("Company");
    info.mapName = text("MapName");
    info.cartographer = text("Cartographer");
    info.examiner = text("Examinator");
    info.mapper = text("Mapper");
    info.principal = text("Pincipal");
    info.engineer = text("Engineer");
    info.mapId = text("MapID");
    info.subId = text("SubID");
    info.scale = text("Scale");
    info.date = text("Date");
    info.dataSource = text("DataSource");
    // The coordinates are fetched as text first, so that an empty entry can be told from a written
    // 0.
    const QString x = text("X");
    const QString y = text("Y");
    info.x = x.isEmpty() ? MapLabelInfo::kUnplaced : Atof(x);
    info.y = y.isEmpty() ? MapLabelInfo::kUnplaced : Atof(y);
}

} // namespace zr
