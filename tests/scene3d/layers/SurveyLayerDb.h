#pragma once
// A small line database for the tests of the 3-D survey layers (line paths
// and XYZ labels): numeric X, Y, Z, Value and Mask columns and a text Note
// column, X, Y and Z current; unsaved, in a scratch folder.
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>

#include <vector>

namespace zr::scene3d::test {

inline constexpr double kNull = ZR_NULL_VALUE;

struct SurveyLayerDb {
    ZrDataBase db;
    int x = -1, y = -1, z = -1, value = -1, mask = -1, note = -1;

    explicit SurveyLayerDb(const QString& folder, const QString& name = QStringLiteral("Survey.zdb"))
    {
        db.SetDbPath(folder + QLatin1Char('/') + name);
        x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        z = db.AddChannel(QStringLiteral("Z"), ZR_STYLE_NUMERIC);
        value = db.AddChannel(QStringLiteral("Value"), ZR_STYLE_NUMERIC);
        mask = db.AddChannel(QStringLiteral("Mask"), ZR_STYLE_NUMERIC);
        note = db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
        db.SetXIndex(x);
        db.SetYIndex(y);
        db.SetZIndex(z);
    }

    // A selected line of type `type` ("T", "L"...) and number; returns its index.
    int AddLine(const QString& number, const std::vector<double>& xs, const std::vector<double>& ys,
                const std::vector<double>& zs, int version = 0, int flight = 0,
                const QString& type = QStringLiteral("Line"))
    {
        const int e = db.AddLine(0, type, number);
        ZrLine* line = db.GetLine(e);
        line->SetLineVersion(version);
        line->SetLineFlightNo(flight);
        Set(e, x, xs);
        Set(e, y, ys);
        Set(e, z, zs);
        db.SelectLine(e, true);
        // The first line is the current one: the dialogs list its columns.
        if (!db.GetCurLine())
            db.SetIndex(e);
        return e;
    }
    void Set(int line, int column, const std::vector<double>& values)
    {
        db.GetLine(line)->GetChannel(column)->SetChannelData(values.data(), int(values.size()));
    }
    void SetTexts(int line, int column, const std::vector<QString>& texts)
    {
        db.GetLine(line)->GetChannel(column)->SetChannelTexts(texts);
    }
};

} // namespace zr::scene3d::test
