#pragma once
// A main frame with an empty project folder "proj/" in a scratch folder.
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include "../frame/FrameTestSupport.h"
#include "ProjectTestSupport.h"

namespace projecttest {

class ProjectFrameTest : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        folder = scratch.Path() + QStringLiteral("/proj/");
        projectPath = folder + QStringLiteral("p.zr");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        frame->SetProjectLocation(QString(), QString());
        FrameTest::TearDown();
    }
    // True when the frame's command `id` is enabled now.
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
    // A document file in the project folder (its contents do not matter).
    QString Doc(const QString& name)
    {
        const QString p = folder + name;
        EXPECT_TRUE(WriteAll(p, "x"));
        return p;
    }

    zrtest::ScratchDir scratch;
    QString folder;
    QString projectPath;
};

} // namespace projecttest
