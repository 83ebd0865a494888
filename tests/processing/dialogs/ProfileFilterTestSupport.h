#pragma once
// A headless main frame with database windows, the profile filters
// installed, and calls of the filters' function as the launch frame makes
// them.
#include <QFileInfo>

#include <functional>

#include "libs/processing/filters/ProfileFilters.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/launch/ProcessingRegistry.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "tools/ZrSampleSurvey.h"

namespace pftest {

using namespace zrtooltest;
using namespace zr::proc;

class ProfileFilterFrame : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        InstallProcessingDialogs();
    }
    void TearDown() override
    {
        SetProfileFilterAnswer({});
        zr::ZrOpenDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }

    // The sample survey (20 lines of 2,000 readings: X, Y, Z, Date, Time,
    // Mag, Sensor[1..10]) in a window.
    CChildFrame* OpenSurvey()
    {
        const QString path = QFileInfo(folder + QStringLiteral("MagSurvey.zdb")).absoluteFilePath();
        QString error;
        EXPECT_TRUE(zr::WriteSampleSurvey(path, error)) << error.toStdString();
        return Open(path);
    }

    // A small database of numeric columns in a window.
    CChildFrame* OpenBuilt(const QStringList& names, const std::vector<LineData>& lines)
    {
        const QString path = QFileInfo(folder + QStringLiteral("small%1.zdb").arg(m_files++)).absoluteFilePath();
        Build(path, names, lines);
        return Open(path);
    }

    // The call the launch frame makes for `function` on window `w`.
    ProcCall CallOf(CChildFrame* w, const char* function)
    {
        ProcCall call;
        call.frame = frame.get();
        call.function = ProcessingRegistry::FindFunction(function);
        EXPECT_NE(call.function, nullptr) << function;
        call.db = w ? w->GetDataBase() : nullptr;
        call.view = w ? w->GridView() : nullptr;
        call.caption = QStringLiteral("Profile filter");
        return call;
    }

    // Runs `function` on `w`, its dialog answered by `set` (OK).
    int Run(CChildFrame* w, const char* function, const std::function<void(ProfileFilterParams&)>& set)
    {
        SetProfileFilterAnswer([set](ProfileFilterParams& p) {
            set(p);
            return true;
        });
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }

    int m_files = 0;
};

} // namespace pftest
