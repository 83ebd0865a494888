/*
 * Turns the lines of a text file into a column of annotations, and stores, shifts and scales the
 * settings they are built from. A build reads the file, splits its bytes into lines and only then
 * replaces the features, decoding each line as it is added. The build, the record and the geometry
 * overrides share m_param, so a later build starts from the position the last shift or scale left.
 */
#include "map/items/CTextBlock.h"

#include "map/items/ItemsFeedback.h"
#include "map/model/ZrBasemap.h"

#include "platform/archive/CArchive.h"
#include "platform/text/ZrText.h"

#include <QFile>

#include <memory>

namespace zr::items {

std::vector<QByteArray> SplitTextBlockLines(const QByteArray& bytes, int maxLines)
{
    std::vector<QByteArray> lines;
    QByteArray text = bytes;
    const qsizetype stop = text.indexOf('\xFF');
    if (stop >= 0)
        text.truncate(stop);
    // Read as a text-mode stream reads it: a CR LF pair is one line feed.
    text.replace("\r\n", "\n");
    qsizetype start = 0;
    // The test lets one line more than maxLines through, which is how BuildTextBlock tells a file
    // that is too long from one that just fits. A final line feed opens no further line: "a\nb\n"
    // gives "a\n" and "b\n", while "a\nb" gives "a\n" and "b".
    while (start < text.size() && static_cast<int>(lines.size()) <= maxLines) {
        const qsizetype lf = text.indexOf('\n', start);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        lines.push_back(text.mid(start, end - start));
        start = end;
    }
    // Tests the text after the cut, so a file whose first byte is 255 also gives one empty line.
    if (text.isEmpty())
        lines.emplace_back();
    return lines;
}

CTextBlock::CTextBlock()
{
    type = zr::model::kGroupTypeTextBlock;
    editable = true;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(zr::model::kViewBaseMap);
}

CTextBlock::~CTextBlock() = default;

CTextBlock& CTextBlock::operator=(const CTextBlock& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    m_param = other.m_param;
    return *this;
}

void CTextBlock::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("TextBlock_1.0.0");
        ar << m_param.FileFullName << m_param.Font << m_param.Height << m_param.LineSpacing << m_param.Justification
           << m_param.X << m_param.Y;
        return;
    }
    ar.ReadVersionTag(QStringLiteral("TextBlock"), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a local first: if a read throws part-way, m_param has not been touched. The fields
    // must stay in the order in which they are stored above.
    TextBlockParam in;
    ar >> in.FileFullName >> in.Font >> in.Height >> in.LineSpacing >> in.Justification >> in.X >> in.Y;
    m_param = std::move(in);
}

bool CTextBlock::BuildTextBlock()
{
    const QString path = m_param.FileFullName;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Failed to open file %1!").arg(path), QStringLiteral("打开文件%1失败!").arg(path));
        return false;
    }
    // Read no more than one byte past the limit, whatever the file claims.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        ShowMessage(QStringLiteral("The text file %1 is too large for a text block (more than %2 bytes).")
                        .arg(path)
                        .arg(kMaxFileBytes),
                    QStringLiteral("文本文件%1太大, 不能作为文本块(超过%2字节)。").arg(path).arg(kMaxFileBytes));
        return false;
    }
    const std::vector<QByteArray> lines = SplitTextBlockLines(bytes, kMaxLines);
    if (static_cast<int>(lines.size()) > kMaxLines) {
        ShowMessage(QStringLiteral("The text file %1 has more than %2 lines.").arg(path).arg(kMaxLines),
                    QStringLiteral("文本文件%1超过%2行。").arg(path).arg(kMaxLines));
        return false;
    }

    // The old features go only after the file has passed every check, so a failed read leaves the
    // block standing.
    ClearFeatures();
    SetDataExtent(zr::model::D2DBox());
    SetProgressTitle(QStringLiteral("Insert Text..."));
    BeginProgress(500);
    StepProgress(0, 100);
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        if (!StepProgress(i, count)) {
            EndProgress();
            GetDataExtent(nullptr);
            return false;
        }
        auto a = std::make_unique<zr::model::D2AnnoteFeature>();
        a->pageUnits = true;
        a->SetText(zr::DecodeLocalText(lines[static_cast<size_t>(i)]));
        a->size = m_param.Height;
        if (!m_param.Font.isEmpty())
            a->SetFaceName(m_param.Font);
        a->x = m_param.X;
        // The spacing is in millimetres and a tenth of it is added per line: with 2.0, the line at
        // i = 3 sits at Y + 0.6.
        a->y = m_param.Y + i * m_param.LineSpacing / 10.0;
        if (m_param.Justification == 1)
            a->anchor = 0;
        else if (m_param.Justification == 2)
            a->anchor = 1;
        else
            a->anchor = 7;
        AddAnnote(std::move(a));
    }
    GetDataExtent(nullptr);
    StepProgress(100, 100);
    EndProgress();
    return true;
}

void CTextBlock::OffsetOwnGeometry(double dx, double dy)
{
    m_param.X += dx;
    m_param.Y += dy;
}

void CTextBlock::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    // Only the position scales; Height and LineSpacing keep their values. With X = 5, x0 = 1, sx =
    // 2 and x1 = 3 the new X is 11.
    m_param.X = (m_param.X - x0) * sx + x1;
    m_param.Y = (m_param.Y - y0) * sy + y1;
}

} // namespace zr::items
