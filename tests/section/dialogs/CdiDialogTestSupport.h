#pragma once
// A small line database for the resistivity-depth dialogs' tests, with
// colour templates in a default folder and in another one.
//
// Columns: 0 X, 1 Y, 2 Elev, 3..5 Depth[1..3], 6..8 Color[1..3]; lines in
// storage order "L30", "L10", "L20", each of six stations 10 m apart
// eastwards; column c of every line holds 10 c (X holds 1000, 1010, ...).
// Templates: <dir>/tbl/Default.tbl (the default one: the program folder is
// <dir>), <dir>/tbl/rainbow.tbl, <dir>/other/Mine.tbl.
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

namespace cditest {

constexpr int kCdiStations = 6;

inline void WriteCdiTemplate(const QString& path)
{
    QFile table(path);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("0 0 0 255\n255 0 0 0\n");
}

// Sets the program folder to `dir` (put back by the destructor).
class CdiDatabaseFixture {
public:
    CdiDatabaseFixture() : m_savedExe(ProcessTools::m_strExePATH) {}
    ~CdiDatabaseFixture() { ProcessTools::m_strExePATH = m_savedExe; }

    void Make(const QString& dir, ZrDataBase& db)
    {
        ProcessTools::m_strProjectDir = dir + "/";
        ProcessTools::m_strExePATH = dir;
        QDir(dir).mkpath("tbl");
        QDir(dir).mkpath("other");
        WriteCdiTemplate(dir + "/tbl/Default.tbl");
        WriteCdiTemplate(dir + "/tbl/rainbow.tbl");
        WriteCdiTemplate(dir + "/other/Mine.tbl");
        db.AddChannel("X", ZR_STYLE_NUMERIC);
        db.AddChannel("Y", ZR_STYLE_NUMERIC);
        db.AddChannel("Elev", ZR_STYLE_NUMERIC);
        std::vector<int> elements;
        ASSERT_TRUE(db.AddArrayChannel("Depth", 3, 0, elements));
        ASSERT_TRUE(db.AddArrayChannel("Color", 3, 0, elements));
        for (const char* number : {"30", "10", "20"}) {
            const int line = db.AddLine(kCdiStations, "L", number);
            ZrLine* l = db.GetLine(line);
            for (int c = 0; c < l->GetChannelCount(); ++c) {
                std::vector<double> v(kCdiStations, 10.0 * c);
                for (int i = 0; i < kCdiStations && c == 0; ++i)
                    v[size_t(i)] = 1000.0 + 10.0 * i;
                l->GetChannel(c)->SetChannelData(v.data(), kCdiStations);
            }
        }
        db.SetXIndex(0);
        db.SetYIndex(1);
        db.SetIndex(0);
    }

private:
    QString m_savedExe;
};

} // namespace cditest
