#include "section/view/CSecDoc.h"

#include "map/model/ZrBase.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrText.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <utility>

namespace zr {

namespace {

const char* const kSecDocTag = "ZoralSec_1.0.0";
const char* const kSecDocTagName = "ZoralSec";
// Beyond this a version text is damaged, not new: the sum would no longer fit.
constexpr long long kSecDocVersionCeiling = 1000000000000LL;

} // namespace

// ---- the section layer pane's tree ----
namespace {
model::ZrLayerTree*& SecDocDefaultTree()
{
    static model::ZrLayerTree* tree = nullptr;
    return tree;
}
} // namespace

void CSecDoc::SetSectionLayerTree(model::ZrLayerTree* tree) { SecDocDefaultTree() = tree; }

model::ZrLayerTree* CSecDoc::SectionLayerTree() { return SecDocDefaultTree(); }

// Section pages show in the section layer pane, never in the plan maps' one.
CSecDoc::CSecDoc(QObject* parent) : ZrPageDocument(parent) { SetLayerTree(SecDocDefaultTree()); }
// ---- end of the section layer pane's tree ----

CSecDoc::~CSecDoc() = default;

model::ZrSecBasemap* CSecDoc::GetSectionMap() const { return static_cast<model::ZrSecBasemap*>(GetPage()); }

void CSecDoc::SetSectionMap(std::unique_ptr<model::ZrSecBasemap> page)
{
    if (!page)
        return;
    SetPage(std::move(page));
}

void CSecDoc::OnFileDeleted(const QString& /*path*/)
{
    if (model::ZrSecBasemap* page = GetSectionMap())
        page->DeleteGridProperties();
}

void CSecDoc::OnFileRenamed(const QString& oldPath, const QString& newPath)
{
    model::ZrSecBasemap* page = GetSectionMap();
    if (!page)
        return;
    page->SetFilePath(newPath);
    page->FollowRenamedFile(oldPath);
    page->RenameMainView(QFileInfo(newPath).fileName());
}

QString CSecDoc::FileTag() const { return QString::fromLatin1(kSecDocTag); }

long long CSecDoc::TagVersionNumber(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    long long sum = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        sum += Atoi(parts[i]);
        if (i + 1 < parts.size())
            sum *= 100;
        if (sum > kSecDocVersionCeiling || sum < -kSecDocVersionCeiling)
            return -1;
    }
    return sum;
}

int CSecDoc::CheckFileTag(const QString& tag) const
{
    // The reason only: whoever reports a failed open names the file.
    const qsizetype underscore = tag.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0 || tag.left(underscore).compare(QLatin1String(kSecDocTagName), Qt::CaseInsensitive) != 0)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("\"%1\" is not a section map file").arg(tag));
    const long long version = TagVersionNumber(tag.mid(underscore + 1));
    // A negative or overflowing number is a damaged tag, never an old file.
    if (version < 0)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("\"%1\" has no readable version").arg(tag));
    if (version > kSecFileVersion)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("\"%1\" was written by a newer version").arg(tag));
    return static_cast<int>(version);
}

std::unique_ptr<model::ZrBase> CSecDoc::ReadPage(CArchive& ar, int /*version*/)
{
    // The page names its settings and grid property files after the path,
    // which is known before the page is read.
    return model::ZrSecBasemap::Load(ar, GetPathName());
}

void CSecDoc::WritePage(CArchive& ar) { GetSectionMap()->Serialize(ar); }

void CSecDoc::AfterLoad()
{
    model::ZrSecBasemap* page = GetSectionMap();
    if (!page)
        return;
    // Whatever name was stored, the main view bears the file's name.
    page->RenameMainView(QFileInfo(GetPathName()).fileName());
    page->LoadGridProperties();
}

void CSecDoc::BeforeSave()
{
    if (model::ZrSecBasemap* page = GetSectionMap())
        page->SaveGridProperties();
}

} // namespace zr
