/*
 * Reads section polygon and polyline files into one list of bodies merged by name, then puts the
 * sections of each body in logical order. ReadSectionFileBatch drives the work: it clears the
 * list, sends each distinct path through the shared reading function and sorts once at the end,
 * because several files can add sections to the same body. Failures travel as message text, with
 * an empty string for success, so one failing file does not stop the rest.
 */
#include "scene3d/vector/SectionVectorReaders.h"

#include "libs/linedb/ZoralTools.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QDir>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <set>
#include <utility>

namespace zr::scene3d {

namespace {

using zr::section::SectionOutlineKind;
using zr::section::SectionOutlineReadResult;
using zr::section::SectionOutlineReadStatus;

QString VectorReaderOpenFailed(const QString& path)
{
    return zr::IsEnglish() ? QStringLiteral("Failed to open polygon file %1!").arg(path)
                           : QStringLiteral("无法打开多边形文件 %1！").arg(path);
}

QString VectorReaderFormatError(const QString& path, bool polygons)
{
    if (polygons)
        return zr::IsEnglish() ? QStringLiteral("Polygon file %1 format error!").arg(path)
                               : QStringLiteral("多边形文件 %1 格式错误！").arg(path);
    return zr::IsEnglish() ? QStringLiteral("Section polyline file %1 format error!").arg(path)
                           : QStringLiteral("剖面多段线文件 %1 格式错误！").arg(path);
}

QString ReadVectorSectionFile(std::vector<VectorBody>& bodies, const QString& path, bool polygons)
{
    const SectionOutlineReadResult read = zr::section::ReadSectionOutlineFile(
        path, polygons ? SectionOutlineKind::Polygon : SectionOutlineKind::Polyline, zr::section::kSectionRecordPiece);
    switch (read.Status) {
    case SectionOutlineReadStatus::Ok:
        break;
    case SectionOutlineReadStatus::NoFile:
        return VectorReaderOpenFailed(path);
    case SectionOutlineReadStatus::WrongTag:
        return VectorReaderFormatError(path, polygons);
    case SectionOutlineReadStatus::Damaged:
        // The reader's text names the item and the line.
        return VectorReaderFormatError(path, polygons) + QLatin1Char('\n') + read.Message;
    }
    for (const zr::section::SectionOutlineBody& in : read.Bodies) {
        // The search covers bodies made earlier from this same file too: "Fault" followed by
        // "FAULT" gives one body, named "Fault" and keeping the first colour.
        auto body = std::find_if(bodies.begin(), bodies.end(), [&in](const VectorBody& b) {
            return b.Name.compare(in.GroupName, Qt::CaseInsensitive) == 0;
        });
        if (body == bodies.end()) {
            VectorBody made;
            made.Name = in.GroupName;
            made.Color = in.Colour;
            bodies.push_back(std::move(made));
            // push_back may move the list's storage, so the iterator is taken afresh.
            body = bodies.end() - 1;
        }
        for (const zr::section::SectionOutlineSection& s : in.Sections) {
            VectorBodySection section;
            section.SectionId = s.Name;
            section.SectionMap = s.ParentViewName;
            section.Source = s.ViewName;
            section.Vertices.reserve(s.Vertices.size());
            for (const zr::section::SectionOutlineVertex& v : s.Vertices)
                section.Vertices.push_back(D3Point{v.X, v.Y, v.Value});
            body->Sections.push_back(std::move(section));
        }
    }
    return QString();
}

// The exchange procedure itself: position i against every later j, swapped
// when i compares greater. Its order of equal identifiers is not a stable
// sort's, so it runs whenever two identifiers compare equal.
void ExchangeSortSections(std::vector<VectorBodySection>& sections)
{
    const std::size_t n = sections.size();
    // With identifiers B, b, A the first pass swaps B and A, giving A, b, B; a stable sort would
    // have kept B before b.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (ZoralTools::StrCmpLogical(sections[i].SectionId, sections[j].SectionId) > 0)
                std::swap(sections[i], sections[j]);
}

} // namespace

QString SectionPolygonReader(std::vector<VectorBody>& bodies, const QString& path)
{
    return ReadVectorSectionFile(bodies, path, true);
}

QString SectionPolylineReader(std::vector<VectorBody>& bodies, const QString& path)
{
    return ReadVectorSectionFile(bodies, path, false);
}

void SortSectionsByName(std::vector<VectorBody>& bodies)
{
    for (VectorBody& body : bodies) {
        std::vector<VectorBodySection>& sections = body.Sections;
        if (sections.size() < 2)
            continue;
        // Without equal identifiers the ascending order is unique: sort fast.
        std::vector<std::size_t> order(sections.size());
        // Indices are sorted rather than the sections themselves, so the sections keep their first
        // order, which the exchange procedure must start from if a tie turns up.
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&sections](std::size_t a, std::size_t b) {
            return ZoralTools::StrCmpLogical(sections[a].SectionId, sections[b].SectionId) < 0;
        });
        // Equal identifiers are neighbours once sorted, so comparing adjacent entries finds any
        // tie.
        bool tie = false;
        for (std::size_t k = 1; k < order.size() && !tie; ++k)
            tie = ZoralTools::StrCmpLogical(sections[order[k - 1]].SectionId, sections[order[k]].SectionId) == 0;
        if (tie) {
            ExchangeSortSections(sections);
            continue;
        }
        std::vector<VectorBodySection> sorted;
        sorted.reserve(sections.size());
        // Each index occurs once in order, so no section is moved from twice.
        for (std::size_t k : order)
            sorted.push_back(std::move(sections[k]));
        sections = std::move(sorted);
    }
}

QStringList ReadSectionFileBatch(std::vector<VectorBody>& bodies, const QStringList& paths, bool polygons)
{
    // The previous contents go even when every file then fails.
    bodies.clear();
    QStringList messages;
    std::set<QString> done;
    for (const QString& path : paths) {
        // cleanPath works on the text alone: "a/./b.sply" and "a/b.sply" count as one file, but a
        // relative and an absolute path to the same file do not. A second reading would append the
        // same sections again. The path is recorded before it is read, so a repeated path that
        // failed is neither retried nor reported twice.
        if (!done.insert(QDir::cleanPath(path)).second)
            continue;
        const QString message = polygons ? SectionPolygonReader(bodies, path) : SectionPolylineReader(bodies, path);
        if (!message.isEmpty())
            messages.append(message);
    }
    SortSectionsByName(bodies);
    return messages;
}

} // namespace zr::scene3d
