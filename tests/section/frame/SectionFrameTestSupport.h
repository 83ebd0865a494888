#pragma once
// A main frame for the section window tests: program and user folders of
// the test's own (with a paper table the test gives) and the section
// documents' makers; afterwards the dialog runner, the folders and the
// section window hooks are put back.
#include "../../app/frame/FrameTestSupport.h"

#include "map/model/PaperTables.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1String>
#include <QString>

#include <gtest/gtest.h>

namespace sectionframetest {

class SectionFrameTest : public frametest::FrameTest {
protected:
    // The frame, the folders with the paper table `papers` (its CSV text)
    // and the section documents' makers.
    void SetUpSectionFrame(const char* papers)
    {
        frametest::FrameTest::SetUp();
        const QString program = QDir(dir.Path()).filePath(QStringLiteral("program/"));
        QDir().mkpath(program);
        QFile table(program + QLatin1String(zr::model::PaperSizeTable::kFileName));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(papers);
        table.close();
        zr::model::SetMapProgramFolder(program);
        zr::model::SetMapUserFolder(QDir(dir.Path()).filePath(QStringLiteral("user/")));
        zr::InstallSectionDocumentMakers();
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::model::SetMapProgramFolder(QString());
        zr::model::SetMapUserFolder(QString());
        frametest::FrameTest::TearDown();
        zr::SetSectionWindowMakers({});
        zr::SetSectionPageSetupAsker({});
    }

    zrtest::ScratchDir dir;
};

} // namespace sectionframetest
