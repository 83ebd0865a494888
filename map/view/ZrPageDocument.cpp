/*
 * Keeps a page together with the layer tree that orders it, and reads or writes that page as one
 * archive. A static map records which document each pane tree currently shows, and a static set
 * holds the live documents so that a tree about to go can be taken from them. Replacing the page
 * or the tree detaches first and attaches afterwards, which moves the page between the shared pane
 * tree and the document's private one. Loading builds the new page aside and swaps it in at the
 * end.
 */
#include "map/view/ZrPageDocument.h"

#include <map>
#include <set>

#include <ctime>
#include <pwd.h>
#include <unistd.h>

#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrLayerTree.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"

namespace zr {

namespace {

// Which document's page each pane tree shows: one tree, one page at a time.
std::map<const model::ZrLayerTree*, ZrPageDocument*>& PageDocTreeOwners()
{
    static std::map<const model::ZrLayerTree*, ZrPageDocument*> owners;
    return owners;
}

// Returned by reference so that it can be assigned. A document copies the value in its
// constructor, so a later change reaches only documents made afterwards.
model::ZrLayerTree*& PageDocDefaultTree()
{
    static model::ZrLayerTree* tree = nullptr;
    return tree;
}

std::set<ZrPageDocument*>& PageDocLiveDocs()
{
    static std::set<ZrPageDocument*> docs;
    return docs;
}

QString PageDocUserName()
{
    // Takes the effective user of the process. Without an entry in the password database the USER
    // variable is used, which may be empty.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString PageDocCreationTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[128];
    const char* format = IsEnglish() ? "%YYear%mMonth%dDay %X" : "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5 %X";
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    // strftime returns 0 when the text does not fit, and the buffer is then undefined, so nothing
    // is read from it.
    return n == 0 ? QString() : QString::fromUtf8(buffer, static_cast<qsizetype>(n));
}

} // namespace

ZrPageDocument::ZrPageDocument(QObject* parent)
    : ZrFileDocument(parent), m_ownTree(std::make_unique<model::ZrMemoryLayerTree>()), m_layerTree(PageDocDefaultTree())
{
    PageDocLiveDocs().insert(this);
}

ZrPageDocument::~ZrPageDocument()
{
    PageDocLiveDocs().erase(this);
    // Has to happen here, while the page and the document's own tree still exist.
    DetachPageFromTree();
}

void ZrPageDocument::SetDefaultLayerTree(model::ZrLayerTree* tree) { PageDocDefaultTree() = tree; }

model::ZrLayerTree* ZrPageDocument::DefaultLayerTree() { return PageDocDefaultTree(); }

void ZrPageDocument::ForgetLayerTree(model::ZrLayerTree* tree)
{
    if (!tree)
        return;
    if (PageDocDefaultTree() == tree)
        PageDocDefaultTree() = nullptr;
    const std::set<ZrPageDocument*> docs = PageDocLiveDocs();
    for (ZrPageDocument* doc : docs) {
        if (doc->m_layerTree == tree)
            doc->SetLayerTree(nullptr);
    }
    // Drops whatever entry is left, so that no key points to a tree that is gone.
    PageDocTreeOwners().erase(tree);
}

void ZrPageDocument::SetPage(std::unique_ptr<model::ZrBase> page)
{
    if (!page)
        return;
    // Detaching works on m_page, so it must come before the new page takes its place.
    DetachPageFromTree();
    m_page = std::move(page);
    AttachLayerTree();
}

model::ZrBase* ZrPageDocument::AttachedPageOf(const model::ZrLayerTree* tree)
{
    const auto& owners = PageDocTreeOwners();
    const auto it = owners.find(tree);
    return it == owners.end() ? nullptr : it->second->GetPage();
}

void ZrPageDocument::SetLayerTree(model::ZrLayerTree* tree)
{
    if (tree == m_layerTree)
        return;
    // The owner entry is looked up by m_layerTree, so the old tree must still be set here.
    DetachPageFromTree();
    m_layerTree = tree;
    AttachLayerTree();
}

void ZrPageDocument::AttachLayerTree()
{
    if (!m_page)
        return;
    if (!m_layerTree) {
        if (m_page->GetLayerTree() != m_ownTree.get())
            AttachOwnTree();
        return;
    }
    // The lookup inserts a null entry for a tree that shows nothing yet; the reference is then
    // both the test and the place to record the new owner.
    ZrPageDocument*& shown = PageDocTreeOwners()[m_layerTree];
    if (shown == this)
        return;
    m_layerTree->DeleteAllItems();
    // The page shown before keeps an order of its own to add layers to.
    if (shown)
        shown->AttachOwnTree();
    m_ownTree->DeleteAllItems();
    m_page->SetLayerTree(m_layerTree);
    shown = this;
    m_page->RebuildLayerTree(true);
}

void ZrPageDocument::AttachOwnTree()
{
    if (!m_page)
        return;
    m_ownTree->DeleteAllItems();
    m_page->SetLayerTree(m_ownTree.get());
    m_page->RebuildLayerTree(false);
}

void ZrPageDocument::DetachPageFromTree()
{
    if (!m_page)
        return;
    auto& owners = PageDocTreeOwners();
    const auto it = m_layerTree ? owners.find(m_layerTree) : owners.end();
    // Several documents can hold the same pane tree, but only the one recorded as its owner may
    // empty it; otherwise another document's layers would vanish from the pane.
    if (it != owners.end() && it->second == this) {
        m_layerTree->DeleteAllItems();
        owners.erase(it);
        m_page->SetLayerTree(nullptr);
    }
    if (m_page->GetLayerTree() == m_ownTree.get()) {
        m_ownTree->DeleteAllItems();
        m_page->SetLayerTree(nullptr);
    }
}

void ZrPageDocument::Serialize(CArchive& ar)
{
    // Ends the display also when the load throws.
    model::ScopedGlobalProgress progress(0);
    model::SetGlobalProgressTitle(QStringLiteral("Load File") + GetPathName() + QStringLiteral(" ..."));
    if (ar.IsStoring()) {
        if (!m_page)
            throw CArchiveException(CArchiveException::genericException, QStringLiteral("the map has no page"));
        // This order is the file format, and the reading below must follow it: tag, user name,
        // creation time, page.
        ar << FileTag() << m_userName << m_creationTime;
        WritePage(ar);
        return;
    }
    QString tag;
    ar >> tag;
    const int version = CheckFileTag(tag);
    QString userName;
    QString creationTime;
    ar >> userName >> creationTime;
    ReadHeaderTail(ar, version);
    std::unique_ptr<model::ZrBase> page = ReadPage(ar, version);
    if (!page)
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("the file holds no page"));
    // Everything was read: only now does the document change.
    m_userName = userName;
    m_creationTime = creationTime;
    DetachPageFromTree();
    m_page = std::move(page);
    AttachLayerTree();
    AfterLoad();
}

bool ZrPageDocument::OnNewDocument()
{
    if (!ZrFileDocument::OnNewDocument())
        return false;
    m_creationTime = PageDocCreationTime();
    m_userName = PageDocUserName();
    return true;
}
void ZrPageDocument::FollowFilePath(const QString& path)
{
    if (m_page)
        m_page->SetFilePath(path);
}

} // namespace zr
