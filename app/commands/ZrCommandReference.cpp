/*
 * Builds an HTML page that lists the commands of the command table with their menu paths, prompts
 * and status. WalkMenus first turns the menu trees into paths per id and an ordered list of
 * top-level sections; ZrCommandReferenceHtml then writes a table of contents, a table per section
 * and a last table for commands found in no menu. AppendRow writes each row and StatusOf picks its
 * status, using the caller's answered function for what can run now. A command gets one row on the
 * page, however many menus hold it.
 */
#include "app/commands/ZrCommandReference.h"

#include "app/ZrDocTemplates.h"
#include "app/commands/ZrCommandTable.h"
#include "platform/ui/ZrChildFrame.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace zr {

namespace {


QString Html(const QString& text)
{
    return text.toHtmlEscaped();
}

// The document window that answers a command of its own, if any.
struct Window {
    QString name;
    // None means no particular kind, so StatusOf skips the frame maker test.
    ZrDocKind kind = ZrDocKind::None;
};

Window WindowOf(ZrCommandArea area)
{
    using K = ZrDocKind;
    switch (area) {
    case ZrCommandArea::MapView: return {QStringLiteral("the 2-D map window"), K::Map};
    case ZrCommandArea::SectionView: return {QStringLiteral("the section map window"), K::Section};
    case ZrCommandArea::Scene3DView: return {QStringLiteral("the 3-D map window"), K::Scene3D};
    case ZrCommandArea::GeoModelView: return {QStringLiteral("the geological model window"), K::GeoModel};
    case ZrCommandArea::DatabaseWindow: return {QStringLiteral("the database window"), K::Database};
    case ZrCommandArea::Spreadsheet: return {QStringLiteral("the database window's spreadsheet"), K::Database};
    case ZrCommandArea::ProfilePane: return {QStringLiteral("the database window's profile pane"), K::Database};
    case ZrCommandArea::ActiveView: return {QStringLiteral("the active document window"), K::None};
    // An empty name tells StatusOf that no document window handles this area.
    default: return {};
    }
}

struct Status {
    // Class name for the status cell; StatusOf fills it from string literals, so the pointer stays
    // valid.
    const char* css;
    QString text;
};

Status StatusOf(const ZrCommandInfo& c, const std::function<bool(int)>& answered)
{
    const Status notBuilt{"no", QStringLiteral("Not built yet")};
    // An entry whose handler does nothing is not built either.
    if (c.area == ZrCommandArea::EmptyHandler)
        return notBuilt;
    // Comes before the NoHandler test, so a command that answered accepts is listed as available
    // even if the table names no handler. Without a function nothing counts as available.
    if (answered && answered(c.id))
        return {"yes", QStringLiteral("Available")};
    if (c.area == ZrCommandArea::NoHandler)
        return notBuilt;
    const Window window = WindowOf(c.area);
    if (window.name.isEmpty())
        return notBuilt;
    // A kind of document the program cannot show yet has no window to run it.
    if (window.kind != ZrDocKind::None && !ZrDocTemplates::HasFrameMaker(window.kind))
        return notBuilt;
    // Whether that window answers it is only known once such a window is open.
    return {"window", QStringLiteral("Belongs to %1").arg(window.name)};
}

// The menu paths of every id, menu by menu in the order of the menus: the
// project menus first (what the user mostly sees), then the menus shown
// without a project.
struct MenuWalk {
    std::map<int, QStringList> paths;
    // A vector keeps menu order, where the map above sorts by id.
    std::vector<std::pair<QString, std::vector<int>>> sections; // top-level menu, first-seen ids
};

MenuWalk WalkMenus()
{
    MenuWalk walk;
    // Ids that already belong to a section; a later occurrence can add a path but no second place.
    std::set<int> placed;
    for (int menuId : {ZrCommandTable::kMenuProject, ZrCommandTable::kMenuNoProject}) {
        QStringList stack;
        for (const ZrMenuNode& node : ZrCommandTable::Menu(menuId)) {
            switch (node.kind) {
            case ZrMenuNodeKind::Popup:
                stack << ZrMenuPlainText(node.text);
                // Only a top-level title opens a section, and one found in both menus is shared:
                // two "File" menus give one section holding the ids of both.
                if (stack.size() == 1) {
                    auto it = std::find_if(walk.sections.begin(), walk.sections.end(),
                                           [&](const auto& s) { return s.first == stack.first(); });
                    if (it == walk.sections.end())
                        walk.sections.push_back({stack.first(), {}});
                }
                break;
            case ZrMenuNodeKind::End:
                if (!stack.isEmpty())
                    stack.removeLast();
                break;
            case ZrMenuNodeKind::Item: {
                if (stack.isEmpty())
                    break;
                const QString path = (stack + QStringList{ZrMenuPlainText(node.text)}).join(QStringLiteral(" > "));
                QStringList& list = walk.paths[node.id];
                // The same path in both menus is listed once.
                if (!list.contains(path))
                    list << path;
                // A section whose ids were all placed earlier stays empty, and the page leaves it
                // out.
                if (placed.insert(node.id).second) {
                    for (auto& section : walk.sections) {
                        if (section.first == stack.first())
                            section.second.push_back(node.id);
                    }
                }
                break;
            }
            }
        }
    }
    return walk;
}

void AppendRow(QString& out, const ZrCommandInfo& c, const QStringList& paths,
               const std::function<bool(int)>& answered)
{
    const Status status = StatusOf(c, answered);
    QString text = ZrMenuPlainText(c.text);
    if (text.isEmpty())
        text = QStringLiteral("(no text)");
    const QString prompt = QString::fromUtf8(c.prompt).trimmed();
    out += QStringLiteral("<tr id=\"%1\">\n").arg(ZrCommandAnchor(c.id));
    // Both values go in with one arg call, so a "%2" inside the command text is not taken for a
    // marker.
    out += QStringLiteral("  <td class=\"name\">%1<span class=\"id\">%2</span></td>\n")
               .arg(Html(text), QString::number(c.id));
    // Paths are escaped one by one before joining, which keeps the line-break tags between them
    // intact.
    QStringList menus;
    for (const QString& p : paths)
        menus << Html(p);
    out += QStringLiteral("  <td class=\"menu\">%1</td>\n")
               .arg(menus.isEmpty() ? QStringLiteral("&mdash;") : menus.join(QStringLiteral("<br>")));
    out += QStringLiteral("  <td class=\"prompt\">%1</td>\n").arg(prompt.isEmpty() ? QString() : Html(prompt));
    out += QStringLiteral("  <td class=\"status %1\">%2</td>\n</tr>\n")
               .arg(QString::fromLatin1(status.css), Html(status.text));
}

// Leaves the table and its body open; the caller writes the closing tags after the rows.
const char kTableHead[] =
    "<table class=\"commands\">\n"
    "<thead><tr><th>Command</th><th>Menu</th><th>Prompt</th><th>Status</th></tr></thead>\n<tbody>\n";

} // namespace

QString ZrCommandAnchor(int id)
{
    return QStringLiteral("cmd-%1").arg(id);
}

QString ZrCommandReferenceFile()
{
    return QStringLiteral("Commands.htm");
}

QString ZrCommandReferenceHtml(const std::function<bool(int)>& answered)
{
    const MenuWalk walk = WalkMenus();
    QString out;
    out += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Command reference</title>\n"
        "<link rel=\"stylesheet\" href=\"help.css\">\n</head>\n<body>\n"
        "<nav><a href=\"HomePage.htm\">Home</a> &middot; <strong>Command reference</strong></nav>\n"
        "<h1>Command reference</h1>\n"
        "<p>Every command of the menus, in menu order, with the menu paths that reach it. "
        "<em>Available</em> commands run from the main window (some only once a project or a "
        "database is open); a command that <em>belongs to</em> a document window is enabled "
        "there when that window carries it out; commands <em>not built yet</em> are shown "
        "disabled.</p>\n");
    out += QStringLiteral("<ul class=\"toc\">\n");
    // n counts empty sections too, here and in the loop below, so links and headings agree: if the
    // middle one of three is empty, both use menu-0 and menu-2.
    int n = 0;
    for (const auto& section : walk.sections) {
        if (!section.second.empty())
            out += QStringLiteral("<li><a href=\"#menu-%1\">%2</a></li>\n").arg(n).arg(Html(section.first));
        ++n;
    }
    out += QStringLiteral("<li><a href=\"#menu-other\">Not in the menus</a></li>\n</ul>\n");

    std::set<int> listed;
    n = 0;
    for (const auto& section : walk.sections) {
        const int index = n++;
        if (section.second.empty())
            continue;
        out += QStringLiteral("<h2 id=\"menu-%1\">%2</h2>\n").arg(index).arg(Html(section.first));
        out += QString::fromLatin1(kTableHead);
        for (int id : section.second) {
            const ZrCommandInfo* c = ZrCommandTable::Find(id);
            // An id in the menus but not in the table gets no row and is not entered in listed
            // either.
            if (!c || !listed.insert(id).second)
                continue;
            // at() finds an entry for each section id, because WalkMenus records the path before
            // it places the id.
            AppendRow(out, *c, walk.paths.at(id), answered);
        }
        out += QStringLiteral("</tbody>\n</table>\n");
    }
    out += QStringLiteral("<h2 id=\"menu-other\">Not in the menus</h2>\n"
                          "<p>Commands reached by keys, toolbars or the windows' own menus.</p>\n");
    out += QString::fromLatin1(kTableHead);
    for (const ZrCommandInfo& c : ZrCommandTable::Commands()) {
        // Whatever the sections did not list lands here; the empty path list shows as a dash.
        if (listed.insert(c.id).second)
            AppendRow(out, c, {}, answered);
    }
    out += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return out;
}

} // namespace zr
