#include "map/dialogs/labelfile/LabelFileRead.h"

#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/model/import/MapGisText.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace zr::labelfile {

namespace {

// The label point: a circle of size 2 filled red with a black edge.
constexpr int kLabelSymbolCode = -1;
constexpr float kLabelSymbolSize = 2.0f;
constexpr std::int32_t kLabelFillColor = 0x0000FF;
constexpr std::int32_t kLabelLineColor = 0;
// The label's point is the middle of its text's top edge.
constexpr int kLabelAnchor = 0;

// Reads the lines of a label file, each decoded, trimmed and with the ones
// never read (empty, "|" remarks, fewer than two fields) passed over.
class LabelLineReader {
public:
    explicit LabelLineReader(QFile& file) : m_file(file) {}

    // The fields of the next line that has at least two; false at the end.
    bool Next(QStringList& fields)
    {
        QByteArray bytes;
        while (ReadLine(bytes)) {
            QString line = DecodeLocalText(bytes);
            if (m_first) {
                m_first = false;
                // A byte-order mark written by some editors is no part of the
                // first column's name.
                if (line.startsWith(QChar(0xFEFF)))
                    line.remove(0, 1);
            }
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('|')))
                continue;
            fields = mapimport::SplitCommaFields(line);
            if (fields.size() >= 2)
                return true;
        }
        return false;
    }

private:
    bool ReadLine(QByteArray& line)
    {
        if (m_file.atEnd())
            return false;
        line = m_file.readLine(kMaxLabelLineBytes);
        if (line.isEmpty())
            return false; // a read error: nothing more can be read
        // The rest of an over-long line is passed over.
        QByteArray rest = line;
        while (!rest.endsWith('\n') && !m_file.atEnd()) {
            rest = m_file.readLine(kMaxLabelLineBytes);
            if (rest.isEmpty())
                break;
        }
        return true;
    }

    QFile& m_file;
    bool m_first = true;
};

LabelFileStatus OpenLabelFile(const QString& path, QFile& file)
{
    if (!QFileInfo(path).isFile())
        return LabelFileStatus::Missing;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? LabelFileStatus::Ok : LabelFileStatus::CannotOpen;
}

// A coordinate field: a whole decimal number that a double can hold.
bool LabelCoordinate(const QString& field, double& value)
{
    return ProcessTools::IsAllNumber(field) && ParseDouble(field, value);
}

} // namespace

LabelColumns PreselectLabelColumns(const QStringList& header)
{
    LabelColumns c;
    for (int i = 0; i < header.size(); ++i) {
        const QString& name = header[i];
        if (name.contains(QLatin1Char('X')) && c.x < 0)
            c.x = i;
        else if (name.contains(QLatin1Char('Y')) && c.y < 0)
            c.y = i;
        else if (c.value != 0)
            c.value = i;
    }
    return c;
}

LabelHeader ReadLabelHeader(const QString& path)
{
    LabelHeader header;
    QFile file;
    header.status = OpenLabelFile(path, file);
    if (header.status != LabelFileStatus::Ok)
        return header;
    LabelLineReader reader(file);
    QStringList fields;
    if (reader.Next(fields))
        header.fields = std::move(fields);
    return header;
}

QString FormatLabelValue(const QString& field, int decimals)
{
    if (!ProcessTools::IsAllNumber(field))
        return field;
    return FormatFixed(Atof(field), std::clamp(decimals, 0, kMaxLabelDecimals));
}

LabelRows ReadLabelRows(const QString& path, const LabelColumns& columns, int decimals)
{
    LabelRows result;
    QFile file;
    result.status = OpenLabelFile(path, file);
    if (result.status != LabelFileStatus::Ok)
        return result;
    LabelLineReader reader(file);
    QStringList fields;
    if (!reader.Next(fields)) // the header
        return result;
    if (columns.x < 0 || columns.y < 0 || columns.value < 0)
        return result;
    while (reader.Next(fields)) {
        const qsizetype n = fields.size();
        if (columns.x >= n || columns.y >= n || columns.value >= n)
            continue;
        LabelRow row;
        if (!LabelCoordinate(fields[columns.x], row.x) || !LabelCoordinate(fields[columns.y], row.y)) {
            ++result.notNumeric;
            continue;
        }
        row.text = FormatLabelValue(fields[columns.value], decimals);
        result.rows.push_back(std::move(row));
    }
    return result;
}

QString LabelGroupName(const QString& path)
{
    const QString file = FileNameOf(NormalizeSeparators(path));
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A name that is all extension (".txt") keeps it, so the group has a name.
    return dot > 0 ? file.left(dot) : file;
}

QString NotNumericRowsText(std::int64_t count)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return mapdlg::Tr("1 row was left out: its X or Y is not a number.", "1 行的 X 或 Y 不是数字，未标注。");
    return mapdlg::Tr("%1 rows were left out: their X or Y is not a number.", "%1 行的 X 或 Y 不是数字，未标注。")
        .arg(count);
}

zr::model::CBaseGroup* AddLabelsToPage(zr::CMapDoc* doc, zr::model::ZrBasemap& page, const QString& groupName,
                                       const std::vector<LabelRow>& rows, double textSize,
                                       const std::function<void()>& beforeChange)
{
    using zr::model::CBaseGroup;
    using zr::model::D2AnnoteFeature;
    using zr::model::D2PointFeature;

    // Everything is made before the page is touched.
    const double scaleX = page.GetScaleX();
    std::vector<std::unique_ptr<D2PointFeature>> points;
    std::vector<std::unique_ptr<D2AnnoteFeature>> labels;
    points.reserve(rows.size());
    labels.reserve(rows.size());
    for (const LabelRow& row : rows) {
        auto point = std::make_unique<D2PointFeature>();
        point->SetPoint(row.x, row.y);
        point->symbolCode = kLabelSymbolCode;
        point->size = kLabelSymbolSize;
        point->fillColor = kLabelFillColor;
        point->lineColor = kLabelLineColor;
        points.push_back(std::move(point));

        auto label = std::make_unique<D2AnnoteFeature>();
        label->x = row.x;
        label->y = row.y;
        label->SetText(row.text);
        label->size = textSize;
        label->anchor = kLabelAnchor;
        // The group holds map data units: the box is measured in them, at
        // the page's scale, so the group's extent is right before any drawing.
        label->pageUnits = false;
        label->SetBoundRect(label->GetTextExtent(scaleX));
        labels.push_back(std::move(label));
    }

    std::optional<zr::MapEditScope> scope;
    if (doc)
        scope.emplace(doc);
    if (beforeChange)
        beforeChange();
    CBaseGroup* group = page.FindGroup(groupName);
    const bool added = group == nullptr;
    if (added) {
        auto made = std::make_unique<CBaseGroup>();
        made->name = groupName;
        group = page.AddGroupToView(groupName, std::move(made), true);
        if (!group)
            return nullptr;
    }
    for (auto& point : points)
        group->AddPoint(std::move(point), &page);
    group->AppendAnnotes(std::move(labels));
    // A group that was there keeps its history: its earlier labels stay.
    if (zr::model::ZrHtyStack* history = page.GetHistory(); added && history)
        history->RecordAddGroup(group);
    if (doc)
        doc->SetModifiedFlag(true);
    return group;
}

} // namespace zr::labelfile
