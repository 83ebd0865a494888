#pragma once
// Line databases and pages for the tests of the survey layers (line paths,
// postings, stacked and array profiles), and their common fixture.
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBasemap.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/archive/CArchive.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <optional>
#include <vector>

namespace surveytest {

// Layer types registered, no message left from an earlier test, a scratch
// folder; the features of cleared layers are gone before the next test.
class SurveyItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::items::RegisterMapItemGroupTypes();
        zr::items::ClearLastMessage();
    }
    void TearDown() override { zr::model::CBaseGroup::WaitForClearing(); }
    zrtest::ScratchDir dir;
};

constexpr double N = ZR_NULL_VALUE;

// A database "Survey.zdb" (unsaved) with columns X, Y, Value (numeric) and
// Note (text), X and Y current.
struct SurveyDb {
    ZrDataBase db;
    int x = -1, y = -1, value = -1, note = -1;
    explicit SurveyDb(const QString& folder)
    {
        db.SetDbPath(folder + QStringLiteral("/Survey.zdb"));
        x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        value = db.AddChannel(QStringLiteral("Value"), ZR_STYLE_NUMERIC);
        note = db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
        db.SetXIndex(x);
        db.SetYIndex(y);
    }
    // A selected line "Line <number>" of the given points; returns its index.
    int AddLine(const QString& number, const std::vector<double>& xs, const std::vector<double>& ys,
                const std::vector<double>& values = {}, int version = 0, int flight = 0)
    {
        const int e = db.AddLine(0, QStringLiteral("Line"), number);
        ZrLine* line = db.GetLine(e);
        line->SetLineVersion(version);
        line->SetLineFlightNo(flight);
        line->GetChannel(x)->SetChannelData(xs.data(), int(xs.size()));
        line->GetChannel(y)->SetChannelData(ys.data(), int(ys.size()));
        if (!values.empty())
            line->GetChannel(value)->SetChannelData(values.data(), int(values.size()));
        db.SelectLine(e, true);
        return e;
    }
};

// A page of 10 map units per centimetre drawn at 10 pixels per centimetre:
// one device pixel per map unit.
inline void SetUpPage(zr::model::ZrBasemap& page, const QString& proj4 = {})
{
    page.SetScale(10.0, 10.0);
    page.SetPageRect(zr::model::D2DBox(1, 21, 1, 21));
    page.SetMapDataRect(zr::model::D2DBox(0, 200, 0, 200));
    page.GetDrawContext()->SetPixelsPerCm(10.0, 10.0);
    page.SetCoordinateSystem(QString(), proj4);
}

// A progress display that cancels at its `cancelAt`-th step.
class CancellingSink : public zr::model::ProgressSink {
public:
    explicit CancellingSink(int cancelAt) : m_cancelAt(cancelAt) { zr::model::SetGlobalProgressSink(this); }
    ~CancellingSink() override { zr::model::SetGlobalProgressSink(nullptr); }
    void Begin(int) override { ++begun; }
    bool Step(qint64, qint64) override { return ++steps < m_cancelAt; }
    bool Cancelled() const override { return steps >= m_cancelAt; }
    void End() override { ++ended; }
    int begun = 0, ended = 0, steps = 0;

private:
    int m_cancelAt;
};

} // namespace surveytest
