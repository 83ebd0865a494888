/*
 * Keeps a table of document kinds with their class names and shared document string, and a
 * separate map from kind to the function that makes its window. The table belongs to each
 * ZrDocTemplates object and is filled by RegisterAll, while the map is shared by the whole
 * process. CreateFrame uses only the map, so a window can be made without a registered template.
 */
#include "app/ZrDocTemplates.h"

#include <QStringList>

#include <map>

#include "platform/ui/ZrDocument.h"

namespace zr {

namespace {

std::map<ZrDocKind, ZrDocTemplates::FrameMaker>& DocTemplateFrameMakers()
{
    // Built on first use, so makers can be set even during static initialisation.
    static std::map<ZrDocKind, ZrDocTemplates::FrameMaker> makers;
    return makers;
}

} // namespace

void ZrDocTemplates::SetFrameMaker(ZrDocKind kind, FrameMaker maker)
{
    // An empty function removes the entry, so a maker found in the map can be called. A second
    // maker for a kind replaces the first.
    if (maker)
        DocTemplateFrameMakers()[kind] = std::move(maker);
    else
        DocTemplateFrameMakers().erase(kind);
}

bool ZrDocTemplates::HasFrameMaker(ZrDocKind kind)
{
    return DocTemplateFrameMakers().count(kind) != 0;
}

ZrChildFrame* ZrDocTemplates::CreateFrame(ZrDocKind kind, CMainFrame& main, std::unique_ptr<ZrDocument> document,
                                          int frameKind)
{
    const auto it = DocTemplateFrameMakers().find(kind);
    // The document was passed by value, so it is destroyed when this returns null.
    if (it == DocTemplateFrameMakers().end() || !document)
        return nullptr;
    return it->second(main, std::move(document), frameKind);
}

QString ZrDocTemplate::DocStringField(int index) const
{
    // Empty fields are kept and hold their position: in the shared string field 0 is empty, 1 is
    // "Zoral" and 4 is ".zr".
    const QStringList fields = docString.split(QLatin1Char('\n'));
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

QString ZrDocTemplates::SharedDocString()
{
    return QStringLiteral("\nZoral\nZoral\nZoral Files (*.zr)\n.zr\nZoral.Document\nZoral.Document");
}

bool ZrDocTemplates::Register(ZrDocTemplate templ)
{
    // Each kind is held at most once, and None is refused.
    if (templ.kind == ZrDocKind::None || Find(templ.kind))
        return false;
    m_templates.push_back(std::move(templ));
    return true;
}

bool ZrDocTemplates::RegisterAll()
{
    struct Row {
        ZrDocKind kind;
        const char* doc;
        const char* frame;
        const char* view;
    };
    static const Row rows[] = {
        {ZrDocKind::Database, "CZoralDoc", "CChildFrame", "CZoralView"},
        {ZrDocKind::Map, "CMapDoc", "CChildFrameMap", "CDlgMapView"},
        {ZrDocKind::Section, "CSecDoc", "CChildFrameSec", "CDlgSecView"},
        {ZrDocKind::Scene3D, "C3DDoc", "CChildFrame3D", "C3DView"},
        {ZrDocKind::GeoModel, "CGeoModelDoc", "CChildFrameGeoModel", "CZoralView"},
    };
    // Without this a second call would fail on the first row as a duplicate. It also invalidates
    // pointers obtained from Find.
    m_templates.clear();
    for (const Row& row : rows) {
        if (!Register({row.kind, QString::fromLatin1(row.doc), QString::fromLatin1(row.frame),
                       QString::fromLatin1(row.view), SharedDocString()}))
            return false;
    }
    return true;
}

const ZrDocTemplate* ZrDocTemplates::Find(ZrDocKind kind) const
{
    for (const auto& t : m_templates) {
        // The pointer goes into the vector, so it is good only until the next registration.
        if (t.kind == kind)
            return &t;
    }
    return nullptr;
}

} // namespace zr
