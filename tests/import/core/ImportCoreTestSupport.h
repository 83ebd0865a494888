#pragma once
// Helpers of the import writer tests: fixture files, column lists and a text
// dump of a whole database for before/after comparisons.
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

#include "import/ZrImportRecords.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zrimporttest {

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline ColumnParam Col(const char* name, int type = Data, const char* null = "", int dataType = 0,
                       const char* clear = "", int arrayIndex = -1)
{
    ColumnParam c;
    c.m_strName = QString::fromUtf8(name);
    c.m_strHeaderName = c.m_strName;
    c.m_nColumnType = type;
    c.m_strNull = QString::fromUtf8(null);
    c.m_nDataType = dataType;
    c.m_strClearChars = QString::fromUtf8(clear);
    c.m_nArrayIndex = arrayIndex;
    return c;
}

// Index of the line with this type and number; -1 when none.
inline int FindLine(ZrDataBase& db, const QString& type, const QString& number, int nth = 0)
{
    for (int i = 0; i < db.GetLineCount(); ++i) {
        ZrLine* line = db.GetLine(i);
        if (line && line->GetLineStyle() == type && line->GetLineNo() == number && nth-- == 0)
            return i;
    }
    return -1;
}

// Every value of a channel of a line, as numbers (up to the line's rows).
inline std::vector<double> Values(ZrDataBase& db, int lineIndex, const QString& channel)
{
    std::vector<double> out;
    ZrLine* line = db.GetLine(lineIndex);
    const int c = db.GetChannelIndex(channel);
    if (!line || c < 0)
        return out;
    ZrChannel* ch = line->GetChannel(c);
    for (int i = 0; i < line->GetPointCount(); ++i)
        out.push_back(ch->GetValue(i));
    return out;
}

inline QStringList Texts(ZrDataBase& db, int lineIndex, const QString& channel)
{
    QStringList out;
    ZrLine* line = db.GetLine(lineIndex);
    const int c = db.GetChannelIndex(channel);
    if (!line || c < 0)
        return out;
    ZrChannel* ch = line->GetChannel(c);
    for (int i = 0; i < line->GetPointCount(); ++i)
        out << ch->GetData(i, false);
    return out;
}

// "Type Number" of every line, in order.
inline QStringList LineNames(ZrDataBase& db)
{
    QStringList out;
    for (int i = 0; i < db.GetLineCount(); ++i)
        out << db.GetLine(i)->GetLineStyle() + QLatin1Char(' ') + db.GetLine(i)->GetLineNo();
    return out;
}

// The whole state a user can see: columns with their heads, lines with their
// names and every cell, the current line and the X/Y columns.
inline QString Dump(ZrDataBase& db)
{
    QString out;
    out += QStringLiteral("cur=%1 x=%2 y=%3\n").arg(db.GetIndex()).arg(db.GetXIndex()).arg(db.GetYIndex());
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead h;
        db.GetChannelHead(c, h);
        out += QStringLiteral("col %1 %2 %3 %4 %5\n").arg(h.name, h.unit, h.arrayLabel).arg(h.format).arg(h.dataStyle);
    }
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        out += QStringLiteral("line %1 %2 rows=%3\n").arg(line->GetLineStyle(), line->GetLineNo()).arg(line->GetPointCount());
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            QStringList cells;
            for (int i = 0; i < line->GetPointCount(); ++i)
                cells << ch->GetData(i, false);
            out += QLatin1String("  ") + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace zrimporttest
