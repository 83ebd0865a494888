#pragma once
// A small line database for the decay-curve dialogs' tests, with colour
// templates in the program's default folder and in another one.
//
// Columns: 0 X, 1 Y, 2 Station, 3..12 Time[0..9], 13..22 Decay[0..9],
// 23..30 Short[0..7]. Lines in storage order "L10" (six soundings),
// "L20" (six soundings), "L30" (none). Station of sounding i is 100 + i,
// except sounding 2, which has none. Templates: <dir>/tbl/Default.tbl (the
// default: the program folder is <dir>), <dir>/other/Mine.tbl.
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstddef>
#include <vector>

namespace decaytest {

constexpr int kSoundings = 6;
constexpr int kStationColumn = 2;
constexpr int kFirstTime = 3;
constexpr int kFirstDecay = 13;
constexpr int kFirstShort = 23;

inline std::vector<int> Range(int first, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + i);
    return v;
}

inline void WriteTemplate(const QString& path)
{
    QFile table(path);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("0 0 0 255\n255 0 0 0\n");
}

// Sets the program folder to `dir` (put back by the destructor).
class DecayDatabaseFixture {
public:
    DecayDatabaseFixture() : m_savedExe(ProcessTools::m_strExePATH) {}
    ~DecayDatabaseFixture() { ProcessTools::m_strExePATH = m_savedExe; }

    void Make(const QString& dir, ZrDataBase& db)
    {
        ProcessTools::m_strProjectDir = dir + "/";
        ProcessTools::m_strExePATH = dir;
        QDir(dir).mkpath("tbl");
        QDir(dir).mkpath("other");
        WriteTemplate(dir + "/tbl/Default.tbl");
        WriteTemplate(dir + "/other/Mine.tbl");
        db.AddChannel("X", ZR_STYLE_NUMERIC);
        db.AddChannel("Y", ZR_STYLE_NUMERIC);
        db.AddChannel("Station", ZR_STYLE_NUMERIC);
        std::vector<int> elements;
        ASSERT_TRUE(db.AddArrayChannel("Time", 10, 0, elements));
        ASSERT_TRUE(db.AddArrayChannel("Decay", 10, 0, elements));
        ASSERT_TRUE(db.AddArrayChannel("Short", 8, 0, elements));
        for (const char* number : {"10", "20", "30"}) {
            const int points = QString(number) == "30" ? 0 : kSoundings;
            const int line = db.AddLine(points, "L", number);
            ASSERT_GE(line, 0);
            ZrLine* l = db.GetLine(line);
            for (int c = 0; c < l->GetChannelCount() && points > 0; ++c) {
                std::vector<double> v(static_cast<size_t>(points), 1.0 + c);
                if (c == kStationColumn) {
                    for (int i = 0; i < points; ++i)
                        v[size_t(i)] = i == 2 ? ZR_NULL_VALUE : 100.0 + i;
                }
                l->GetChannel(c)->SetChannelData(v.data(), points);
            }
        }
        db.SetXIndex(0);
        db.SetYIndex(1);
        db.SetIndex(0);
        db.SetDbPath(dir + "/Survey.zdb");
    }

private:
    QString m_savedExe;
};

} // namespace decaytest
