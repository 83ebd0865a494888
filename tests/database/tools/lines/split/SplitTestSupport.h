#pragma once
// Fixtures of the line split tests: a database with coordinates, a numeric
// column holding awkward values (nulls, -0.0, huge and tiny numbers), a
// text column and a column shorter than its line; the content of a line as
// exact bits and texts, to check that every point arrives unchanged.
#include <QString>
#include <QStringList>

#include <cstring>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace splittest {

inline constexpr double kNull = ZR_NULL_VALUE;

// Column indices of the fixture database.
enum SplitColumn : int { kX = 0, kY = 1, kMag = 2, kNote = 3, kShort = 4, kColumns = 5 };

// One line of the fixture: X and Y per point (kNull for no coordinate).
struct LineSpec {
    QString type = QStringLiteral("Line");
    QString number;
    std::vector<double> x, y;
    bool selected = true;
};

// The value the Mag column holds at point p of line l: awkward on purpose.
inline double MagValue(int l, int p)
{
    switch (p % 7) {
    case 0:
        return kNull;
    case 1:
        return -0.0;
    case 2:
        return 1e-300 * (p + 1);
    case 3:
        return 0.1 + l;
    default:
        return 12345.678901234567 * (p + 1) + l;
    }
}
inline QString NoteText(int l, int p)
{
    if (p % 5 == 4)
        return QString();
    return QStringLiteral("n%1 \u00e9 %2").arg(l).arg(p);
}

// Writes the lines into `db` (which may be bound to a file or not); the
// "Short" column stops two points before the end of each line.
inline void Fill(ZrDataBase& db, const std::vector<LineSpec>& lines)
{
    db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
    db.AddChannel(QStringLiteral("Short"), ZR_STYLE_NUMERIC);
    db.SetXIndex(kX);
    db.SetYIndex(kY);
    for (size_t l = 0; l < lines.size(); ++l) {
        const LineSpec& s = lines[l];
        const int n = static_cast<int>(s.x.size());
        const int index = db.AddLine(n, s.type, s.number.isEmpty() ? QString::number(100 + 10 * l) : s.number);
        ZrLine* line = db.GetLine(index);
        line->GetChannel(kX)->SetChannelData(s.x.data(), n);
        line->GetChannel(kY)->SetChannelData(s.y.data(), n);
        std::vector<double> mag(static_cast<size_t>(n));
        std::vector<QString> note(static_cast<size_t>(n));
        std::vector<double> shortValues(static_cast<size_t>(n > 2 ? n - 2 : 0));
        for (int p = 0; p < n; ++p) {
            mag[static_cast<size_t>(p)] = MagValue(static_cast<int>(l), p);
            note[static_cast<size_t>(p)] = NoteText(static_cast<int>(l), p);
            if (p < n - 2)
                shortValues[static_cast<size_t>(p)] = 1000.0 * l + p;
        }
        line->GetChannel(kMag)->SetChannelData(mag.data(), n);
        line->GetChannel(kNote)->SetChannelTexts(note);
        line->GetChannel(kShort)->SetChannelData(shortValues.data(), static_cast<int>(shortValues.size()));
        db.SelectLine(index, s.selected);
    }
    db.SetIndex(0);
}

// A straight line along X: `points` points `step` apart from x0, at y.
inline LineSpec Straight(int points, double step, double x0 = 0.0, double y = 0.0)
{
    LineSpec s;
    for (int p = 0; p < points; ++p) {
        s.x.push_back(x0 + step * p);
        s.y.push_back(y);
    }
    return s;
}

// The content of some points: per column, the bits of numbers or the texts,
// point by point (as long as the line: a short column reads null past its end).
struct Content {
    std::vector<std::vector<unsigned long long>> bits;
    std::vector<std::vector<QString>> texts;
    int points = 0;
    bool operator==(const Content&) const = default;
};

inline unsigned long long Bits(double v)
{
    unsigned long long b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline void Append(Content& c, ZrDataBase& db, int lineIndex, int first = 0, int count = -1)
{
    ZrLine* line = db.GetLine(lineIndex);
    if (!line)
        return;
    const int channels = db.GetChannelCount();
    c.bits.resize(static_cast<size_t>(channels));
    c.texts.resize(static_cast<size_t>(channels));
    const int n = line->GetPointCount();
    if (count < 0)
        count = n - first;
    for (int k = 0; k < channels; ++k) {
        ZrChannel* ch = line->GetChannel(k);
        if (ch->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
            std::vector<QString> t = ch->GetChannelTexts();
            t.resize(static_cast<size_t>(n));
            for (int p = first; p < first + count; ++p)
                c.texts[static_cast<size_t>(k)].push_back(t[static_cast<size_t>(p)]);
        } else {
            std::vector<double> v = ch->GetChannelValues();
            v.resize(static_cast<size_t>(n), kNull);
            for (int p = first; p < first + count; ++p)
                c.bits[static_cast<size_t>(k)].push_back(Bits(v[static_cast<size_t>(p)]));
        }
    }
    c.points += count;
}

inline Content Of(ZrDataBase& db, int lineIndex, int first = 0, int count = -1)
{
    Content c;
    Append(c, db, lineIndex, first, count);
    return c;
}

// The lines [first, last) concatenated.
inline Content OfLines(ZrDataBase& db, int first, int last)
{
    Content c;
    for (int l = first; l < last; ++l)
        Append(c, db, l);
    return c;
}

inline std::vector<int> PointCounts(ZrDataBase& db, int first = 0)
{
    std::vector<int> counts;
    for (int l = first; l < db.GetLineCount(); ++l)
        counts.push_back(db.GetLine(l)->GetPointCount());
    return counts;
}

inline QStringList LineNames(ZrDataBase& db, int first = 0)
{
    QStringList names;
    for (int l = first; l < db.GetLineCount(); ++l)
        names << db.GetLineFullName(l);
    return names;
}

} // namespace splittest
