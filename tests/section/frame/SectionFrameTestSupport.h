#pragma once
// A main frame for the section window tests: program and user folders of
// the test's own (with a paper table the test gives) and the section
// documents' makers; afterwards the dialog runner, the folders and the
// section window hooks are put back.
#include "../../app/frame/FrameTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrSecBasemap.h"
#include "map/pane/CViewGroupManagerTools.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QIODevice>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace sectionframetest {

// One A4 sheet: the paper table most section window tests need.
inline constexpr char kA4PaperTable[] = "Media,Width,Height\r\nA4,21,29.7\r\n";

// Program and user folders under `root`, the program folder holding the
// paper table `papers` (its CSV text), and the section documents' makers.
// Tests on other frames call it when they open a section window too.
inline void InstallSectionMapFolders(const QString& root, const char* papers)
{
    const QString program = QDir(root).filePath(QStringLiteral("program/"));
    QDir().mkpath(program);
    QFile table(program + QLatin1String(zr::model::PaperSizeTable::kFileName));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(papers);
    table.close();
    zr::model::SetMapProgramFolder(program);
    zr::model::SetMapUserFolder(QDir(root).filePath(QStringLiteral("user/")));
    zr::InstallSectionDocumentMakers();
}

// The pane's "Properties" on its layer item `text`; `seen` is handed the
// properties dialog of type Property it opens (rejected at once).
template <class Property>
void RunLayerProperties(zr::CSectionGroupTools& pane, const QString& text, const std::function<void(Property&)>& seen)
{
    QTreeWidgetItem* layerItem = nullptr;
    for (QTreeWidgetItem* item : pane.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive))
        if (item->childCount() == 0)
            layerItem = item;
    ASSERT_NE(layerItem, nullptr);
    pane.Tree()->setCurrentItem(layerItem);
    zr::ZrModalDialog::SetRunner([&seen](QDialog& d) {
        if (auto* props = dynamic_cast<Property*>(&d))
            seen(*props);
        return int(QDialog::Rejected);
    });
    pane.OnCommand(zr::CSectionGroupTools::kCmdLayerProperties);
}

class SectionFrameTest : public frametest::FrameTest {
protected:
    // The frame, the folders with the paper table `papers` (its CSV text)
    // and the section documents' makers.
    void SetUpSectionFrame(const char* papers)
    {
        frametest::FrameTest::SetUp();
        InstallSectionMapFolders(dir.Path(), papers);
    }
    // The same with one A4 sheet, the section windows, the layer pane and,
    // when asked, the database commands installed, and the frame's toolbars
    // and panes made.
    void SetUpSectionPanes(bool databaseCommands = false)
    {
        SetUpSectionFrame(kA4PaperTable);
        ASSERT_FALSE(HasFatalFailure());
        zr::InstallSectionWindows(*frame);
        zr::InstallLayerPane(*frame);
        if (databaseCommands)
            zr::InstallDatabaseCommands(*frame);
        ASSERT_TRUE(frame->CreateToolbarsAndPanes());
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

    // A new section map `name` in the test's folder, made with every dialog
    // on the way accepted, and the section pane, view and page showing it
    // (the section windows and the layer pane installed).
    void NewSectionMap(const QString& name, zr::CSectionGroupTools*& pane, zr::CDlgSecView*& view,
                       zr::model::ZrSecBasemap*& page)
    {
        zr::ZrModalDialog::SetRunner([](QDialog& d) {
            d.accept();
            return d.result();
        });
        const QString path = QDir(dir.Path()).filePath(name);
        ASSERT_NE(zr::NewSectionMapWithPageSetup(*frame, path, zr::SecMapKind::Section), nullptr);
        pane = zr::SectionPaneOf(frame->Pane(32775));
        ASSERT_NE(pane, nullptr);
        view = pane->GetActiveView();
        ASSERT_NE(view, nullptr);
        page = view->GetSectionMap();
        ASSERT_NE(page, nullptr);
    }

    // A new section map `name` in the test's folder, made with every dialog
    // on the way accepted, holding `layer` as `layerName` in a section view
    // "A1" of its own; its document, not modified, and the layer as added
    // in `added`. Null when the map was not made.
    zr::ZrPageDocument* NewSectionMapWithLayer(const QString& name, const QString& layerName,
                                               std::unique_ptr<zr::model::CBaseGroup> layer,
                                               zr::model::CBaseGroup** added = nullptr)
    {
        zr::ZrModalDialog::SetRunner([](QDialog& d) {
            d.accept();
            return d.result();
        });
        zr::ZrPageDocument* doc =
            zr::NewSectionMapWithPageSetup(*frame, QDir(dir.Path()).filePath(name), zr::SecMapKind::Section);
        zr::ZrModalDialog::SetRunner({});
        if (!doc)
            return nullptr;
        auto* page = dynamic_cast<zr::model::ZrSecBasemap*>(doc->GetPage());
        const int view = page->FindOrAddView(QStringLiteral("A1"), -1, zr::model::D2DBox(2, 14, 2, 10),
                                             zr::model::kViewKindSection, zr::model::kSecTreeImageSection);
        zr::model::CBaseGroup* group = page->AddGroup(layerName, std::move(layer), QStringLiteral("A1"), view, true);
        if (added)
            *added = group;
        page->RebuildLayerTree(false);
        doc->SetModifiedFlag(false);
        return doc;
    }

    // A main frame command that opens its dialog only with a section window
    // open: with none, `command` opens nothing.
    void ExpectNoDialogWithoutSectionWindow(int command)
    {
        int runs = 0;
        zr::ZrModalDialog::SetRunner([&runs](QDialog&) {
            ++runs;
            return int(QDialog::Rejected);
        });
        frame->OnCommand(command);
        EXPECT_EQ(runs, 0);
    }

    zrtest::ScratchDir dir;
};

} // namespace sectionframetest
