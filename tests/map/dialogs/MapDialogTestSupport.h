#pragma once
// Shared by the tests of the map dialogs that work on survey databases: a
// shown main frame with scripted answers, a database window on a small
// survey and a map window on a page; and a database of X and Y columns only.
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mapdlgtest {

// A main frame whose answers are scripted. A test fills `survey`, then
// OpenSurveyWindows() shows it in a database window and opens a map window
// on a page of its own.
class MapCommandTest : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        FrameTest::TearDown();
        zr::model::CBaseGroup::WaitForClearing();
    }

    // The first line of `survey` current, its database window added and a
    // map window opened on an unmodified map.
    void OpenSurveyWindows()
    {
        survey.db.SetIndex(0);
        dbWindow = Add(zr::ZrDocKind::Database, dir.filePath(QStringLiteral("Survey.zdb")));
        dbWindow->database = &survey.db;
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        doc->SetModifiedFlag(false);
    }
    // A map window on a page of its own; window and doc are its.
    void OpenMapWindow()
    {
        auto made = std::make_unique<zr::CMapDoc>();
        made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        surveytest::SetUpPage(*made->GetBasemap());
        window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
        ASSERT_NE(window, nullptr);
        doc = window->GetMapDoc();
    }

    // Calls `run`, which opens a dialog; the dialog is left open (shown when
    // `show`) and returned, and lastResult takes its result when it finishes.
    QDialog* CatchDialog(const std::function<bool()>& run, bool show = false)
    {
        QDialog* opened = nullptr;
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
            opened = &d;
            if (show)
                d.show();
        });
        EXPECT_TRUE(run());
        zr::ZrOpenDialog::SetRunner({});
        if (opened)
            QObject::connect(opened, &QDialog::finished, opened, [this](int r) { lastResult = r; });
        return opened;
    }
    // Runs `id`; the dialog it opens is left open and returned.
    QDialog* OpenByCommand(int id)
    {
        return CatchDialog([&] { return frame->OnCommand(id); });
    }
    // Closes the map window while `dlg` is open: the dialog is rejected, and
    // deleted once the events it left are handled.
    void ExpectClosingTheMapRejects(const QPointer<QDialog>& dlg)
    {
        ASSERT_FALSE(dlg.isNull());
        lastResult = -1;
        ASSERT_TRUE(window->CloseWithoutSaving());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(lastResult, int(QDialog::Rejected));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull());
    }
    bool Enabled(int id)
    {
        zr::ZrCommandState state;
        return frame->OnUpdateCommand(id, state) && state.enabled;
    }

    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    frametest::FakeFrame* dbWindow = nullptr;
    QPointer<zr::CChildFrameMap> window;
    zr::CMapDoc* doc = nullptr;
    int lastResult = -1;
};

// Makes `bare` a database at `path` with X and Y columns only and one
// current line of two readings.
inline void MakeXYOnlyDatabase(ZrDataBase& bare, const QString& path)
{
    bare.SetDbPath(path);
    bare.SetXIndex(bare.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC));
    bare.SetYIndex(bare.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC));
    bare.AddLine(2, QStringLiteral("L"), QStringLiteral("1"));
    bare.SetIndex(0);
}

} // namespace mapdlgtest
