#pragma once
// A small line database for the curve-map dialogs' tests, with colour
// templates in the default folder and in another one.
//
// Columns: 0 Fid, 1 Alt, 2 Mag, 3 East (the X channel), 4 North (the Y
// channel), 5..9 the elements of the array "Res"; lines "L10", "L20", each
// of six stations; column c of every line holds 10 c.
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
#include <initializer_list>
#include <vector>

namespace curvetest {

constexpr int kStations = 6;

inline void WriteTemplate(const QString& path)
{
    QFile table(path);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("0 0 0 255\n255 0 0 0\n");
}

// Fills every channel of every line: column c holds 10 c.
inline void FillLines(ZrDataBase& db, std::initializer_list<const char*> numbers)
{
    for (const char* number : numbers) {
        const int line = db.AddLine(kStations, "L", number);
        ZrLine* l = db.GetLine(line);
        for (int c = 0; c < l->GetChannelCount(); ++c) {
            std::vector<double> v(kStations, 10.0 * c);
            l->GetChannel(c)->SetChannelData(v.data(), kStations);
        }
    }
}

// Sets the program folder to `dir` (put back by the destructor).
class CurveDatabaseFixture {
public:
    CurveDatabaseFixture() : m_savedExe(ProcessTools::m_strExePATH), m_savedProject(ProcessTools::m_strProjectDir) {}
    ~CurveDatabaseFixture()
    {
        ProcessTools::m_strExePATH = m_savedExe;
        ProcessTools::m_strProjectDir = m_savedProject;
    }

    void Make(const QString& dir, ZrDataBase& db)
    {
        ProcessTools::m_strProjectDir = dir + "/";
        ProcessTools::m_strExePATH = dir;
        QDir(dir).mkpath("tbl");
        QDir(dir).mkpath("other");
        WriteTemplate(dir + "/tbl/Default.tbl");
        WriteTemplate(dir + "/tbl/rainbow.tbl");
        WriteTemplate(dir + "/other/Mine.tbl");
        for (const char* name : {"Fid", "Alt", "Mag", "East", "North"})
            db.AddChannel(name, ZR_STYLE_NUMERIC);
        std::vector<int> elements;
        ASSERT_TRUE(db.AddArrayChannel("Res", 5, 0, elements));
        FillLines(db, {"10", "20"});
        db.SetXIndex(3);
        db.SetYIndex(4);
        db.SetIndex(0);
    }

private:
    QString m_savedExe;
    QString m_savedProject;
};

} // namespace curvetest
