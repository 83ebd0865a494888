/*
 * Builds a small database whose every cell can be computed from its position, changes it in many
 * ways and turns it into text for comparison. MakeSample fills numeric cells through SampleValue,
 * so a test can work out an expected value from line, column and point instead of storing it.
 * EditEverything then alters such a database using fixed indices, and Dump before and after an
 * operation shows whether the contents changed. FileHash does the same for the bytes of a file on
 * disk. The functions are inline because several test sources include this header.
 */
#pragma once
// Helpers shared by the line database tests: a small sample database and
// file fingerprints.
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace zrdbtest {

// Returns an empty array when the file can't be opened. A real SHA-1 result is 20 bytes long, so
// the two can be told apart.
inline QByteArray FileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Value of point p of column c on line l of the sample.
inline double SampleValue(int l, int c, int p) { return l * 1000.0 + c * 100.0 + p + 0.25; }

// Passed as {lines, points}: {2, 5} gives two lines of five rows.
struct SampleLayout {
    int lines = 3;
    int points = 20;
};

// A database with numeric columns "X", "Y", "Mag", a text column "Note" and an
// array "EM" of three elements; every line holds `points` rows, point 3 of
// "Mag" is missing. Bound to `path` and saved when the path is not empty.
inline std::unique_ptr<ZrDataBase> MakeSample(const QString& path, SampleLayout layout = {})
{
    auto db = std::make_unique<ZrDataBase>();
    // The path is bound before any column exists and the file is saved at the end. With an empty
    // path the database stays in memory only.
    if (!path.isEmpty()) {
        db->SetDbPath(path);
        db->SetCreateDateTime();
    }
    db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db->AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    db->AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
    std::vector<int> em;
    db->AddArrayChannel(QStringLiteral("EM"), 3, 0, em, true);
    // These indices follow the order of the AddChannel calls above: X, Y and Mag are columns 0, 1
    // and 2. Moving a column there means changing them here.
    db->SetXIndex(0);
    db->SetYIndex(1);
    db->SetZIndex(2);
    db->SetProjName(QStringLiteral("WGS 84 / UTM 50N"));
    db->SetProjParam(QStringLiteral("+proj=utm +zone=50 +datum=WGS84"));
    for (int l = 0; l < layout.lines; ++l) {
        const int index = db->AddLine(layout.points, QStringLiteral("Line"), QString::number(100 + l * 10));
        ZrLine* line = db->GetLine(index);
        for (int c = 0; c < db->GetChannelCount(); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            // Text cells carry line and point, such as "n0-2", so a test can see which row a cell
            // came from after rows have moved.
            if (ch->GetChannelDataStyle() == ZR_STYLE_TEXT) {
                for (int p = 0; p < layout.points; ++p)
                    ch->SetData(p, QStringLiteral("n%1-%2").arg(l).arg(p));
                continue;
            }
            std::vector<double> v(layout.points);
            for (int p = 0; p < layout.points; ++p)
                v[p] = SampleValue(l, c, p);
            // The size check keeps short samples from writing past the end. With three points or
            // fewer, nothing in Mag is missing.
            if (c == 2 && layout.points > 3)
                v[3] = ZR_NULL_VALUE;
            ch->SetChannelData(v.data(), layout.points);
        }
        line->SetLineFlightNo(7 + l);
        line->SetLineDate(QStringLiteral("2024/5/%1").arg(l + 1));
    }
    db->SetIndex(0);
    if (!path.isEmpty())
        db->SaveFile();
    return db;
}

// Everything a caller can see of a database, as text: equal dumps mean equal
// databases.
// Edits of every kind, as a tool run makes them.
inline void EditEverything(ZrDataBase& d, double seed)
{
    // The indices assume the default sample: three lines, Note as column 3 and EM as column 4. The
    // seed goes into values and names, so runs with different seeds leave different states.
    d.GetLine(0)->GetChannel(2)->SetValue(1, seed);
    d.GetLine(1)->GetChannel(3)->SetData(2, QStringLiteral("text %1").arg(seed));
    std::vector<double> v(30, seed);
    // Writes 30 values where the default line has 20 rows, which makes this column longer than the
    // others in its line.
    d.GetLine(2)->GetChannel(1)->SetChannelData(v.data(), 30);
    d.DeleteChannel(4);
    d.AddChannel(QStringLiteral("New%1").arg(seed), 0);
    d.SetLineFullName(1, QStringLiteral("Tie"), QStringLiteral("T%1").arg(seed));
    d.AddLine(4, QStringLiteral("Base"), QStringLiteral("B%1").arg(seed));
    d.GetLine(0)->AddRow();
    // On the default sample the added row makes 21 and this takes away rows 5 and 6, leaving 19.
    d.GetLine(0)->DeleteRow(5, 2);
    d.SetXIndex(1);
    d.SetProjName(QStringLiteral("proj %1").arg(seed));
    d.GetLine(2)->SetLineMasterSample(0);
}

// Writes settings first, then columns, then each line with its cells, in index order. Two dumps
// can thus be compared as plain strings, and the first differing line tells where the databases
// part.
inline QString Dump(ZrDataBase& db)
{
    QString out;
    out += QStringLiteral("xyz %1 %2 %3 proj %4|%5 cur %6\n")
               .arg(db.GetXIndex())
               .arg(db.GetYIndex())
               .arg(db.GetZIndex())
               .arg(db.GetProjName(), db.GetProjParam())
               .arg(db.GetIndex());
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead h;
        db.GetChannelHead(c, h);
        out += QStringLiteral("col %1 '%2' unit '%3' label '%4' fmt %5 dec %6 style %7 prot %8 show %9\n")
                   .arg(c)
                   .arg(h.name, h.unit, h.arrayLabel)
                   .arg(h.format)
                   .arg(h.decimals)
                   .arg(h.dataStyle)
                   .arg(h.protect)
                   .arg(h.show);
    }
    for (int l = 0; l < db.GetLineCount(); ++l) {
        const LineIndex r = db.GetLineIndex(l);
        ZrLine* line = db.GetLine(l);
        out += QStringLiteral("line %1 '%2' '%3' v%4 sel %5 task %6 date '%7' fid %8 master %9 points %10\n")
                   .arg(l)
                   .arg(r.lineStyle, r.lineNo)
                   .arg(r.version)
                   .arg(r.select)
                   .arg(r.flightNo)
                   .arg(r.date)
                   .arg(r.fidStart)
                   .arg(line->GetLineMasterSample())
                   .arg(line->GetPointCount());
        // The point count is printed per column as well as per line, so columns of unequal length
        // show up even where the cells they hold are empty.
        for (int c = 0; c < line->GetChannelCount(); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            out += QStringLiteral("  ch %1 fid %2 inc %3 n %4:").arg(c).arg(ch->GetChannelFidStart()).arg(
                ch->GetChannelIncrement()).arg(ch->GetChannelPointCount());
            for (int p = 0; p < ch->GetChannelPointCount(); ++p)
                out += QLatin1Char(' ') + ch->GetData(p, false);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace zrdbtest
