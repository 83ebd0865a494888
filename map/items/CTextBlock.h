#pragma once
// A block of text on the page: the lines of a text file as annotations, one
// below the other, in page units. The map keeps the built annotations and
// the settings; the file is read again only when the block is rebuilt.
#include "map/model/CBaseGroup.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace zr::items {

// The settings the "Insert Text" dialog hands the block, in record order.
struct TextBlockParam {
    QString FileFullName; // the text file whose lines the block shows
    QString Font;         // face name; empty: the annotations' default face
    double Height = 2.5;  // text height, millimetres
    double LineSpacing = 2.0; // millimetres between the tops of two lines
    std::int32_t Justification = 0; // 0 left, 1 centre, 2 right
    double X = 0.0;       // page position of the first line
    double Y = 0.0;
};

class CTextBlock : public zr::model::CBaseGroup {
public:
    // Written as "TextBlock_1.0.0", the only version there is.
    static constexpr int kArchiveVersion = 10000;
    // A text file for a map sheet is short; larger ones are refused.
    static constexpr qint64 kMaxFileBytes = 1 << 20;
    static constexpr int kMaxLines = 10000;

    // Type code 9, page units, view "Base Map", editable, empty strings.
    CTextBlock();
    ~CTextBlock() override;
    // The base part (CBaseGroup::Copy) and the settings.
    CTextBlock& operator=(const CTextBlock& other);

    void SetTextParam(TextBlockParam param) { m_param = std::move(param); }
    const TextBlockParam& GetTextParam() const { return m_param; }

    // Base record, then the block's; a wrong name, a newer version or a
    // damaged record throws CArchiveException and leaves the settings as
    // they were.
    void Serialize(CArchive& ar) override;

    // Reads the file and makes one annotation per line, the first at the
    // position, each next one a line spacing lower. A line keeps its line
    // feed; a CR LF pair reads as one line feed; a byte 255 ends the text;
    // an empty file gives one empty line. A file that cannot be opened, is
    // larger than kMaxFileBytes or holds more than kMaxLines lines is
    // reported (ShowMessage) and leaves the block as it was: false. A cancel
    // on the progress display keeps the lines added so far: false.
    bool BuildTextBlock();

    // It draws its features and nothing else.
    bool CanDrawInBands() const override { return true; }

protected:
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    TextBlockParam m_param;
};

// The lines of a text file's bytes as the block shows them (see
// BuildTextBlock): each line with its line feed, CR LF read as LF, cut at a
// byte 255, one empty line for no bytes. At most maxLines + 1 lines are
// split off (so a caller sees that there were more).
std::vector<QByteArray> SplitTextBlockLines(const QByteArray& bytes, int maxLines);

} // namespace zr::items
