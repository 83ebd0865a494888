#pragma once
// Shared by the tests of "Draw Base Map" and "Insert Label" run from the
// main frame: a project (its map settings hold "MAP_LABEL"), a map window
// on an A4 page with a template, the two commands installed, and every
// dialog the commands open left open for the test to answer.
// The frame fixture's header uses GoogleTest without including it.
#include <gtest/gtest.h>

#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace layoutwizardtest {

class BaseMapCommandTest : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        frame->SetProjectLocation(dir.path() + QLatin1Char('/'), QStringLiteral("p.zr"));
        ini = frame->GetMapSettingsIniPath();
        zr::layout::InstallBaseMapCommands(*frame);
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        zr::model::ZrBasemap& page = Page();
        page.SetPaperSize({QStringLiteral("A4"), 21.0, 29.7});
        zr::model::ZrTemplate t;
        t.name = QStringLiteral("Portrait A4");
        t.paperName = QStringLiteral("A4");
        t.in_Top = t.in_Bottom = t.in_Left = t.in_Right = 1.0;
        t.out_Top = t.out_Bottom = t.out_Left = t.out_Right = 1.0;
        t.frameSize = 0.2;
        page.SetTemplate(t);
        page.AddGroupToView(QStringLiteral("Survey"), std::make_unique<zr::model::CBaseGroup>(), true);
        doc->SetModifiedFlag(false);
        zr::ZrOpenDialog::SetRunner([this](QDialog& d) { opened.emplace_back(&d); });
    }
    void TearDown() override
    {
        zr::ZrOpenDialog::SetRunner({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame->SetProjectLocation(QString(), QString());
        MapCommandTest::TearDown();
    }

    zr::model::ZrBasemap& Page() const { return *doc->GetBasemap(); }
    // The dialog the command opened last, as `T`; null when it is another.
    template <class T>
    T* Last() const
    {
        return opened.empty() ? nullptr : dynamic_cast<T*>(opened.back().data());
    }
    // Runs the command; its first dialog is opened.
    void Run(int id)
    {
        opened.clear();
        frame->ActivateChildFrame(window);
        ASSERT_TRUE(Enabled(id));
        ASSERT_TRUE(frame->OnCommand(id));
        ASSERT_FALSE(opened.empty());
    }
    // Deletes what the finished command left.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QString Stored(const char* key) const
    {
        return zr::GetPrivateProfileString(QStringLiteral("MAP_LABEL"), QString::fromLatin1(key), QString(), ini);
    }
    void Store(const char* key, const QString& value) const
    {
        zr::WritePrivateProfileString(QStringLiteral("MAP_LABEL"), QString::fromLatin1(key), value, ini);
    }
    template <class T>
    T* Group(const QString& key) const
    {
        return dynamic_cast<T*>(Page().FindGroup(key));
    }

    QString ini;
    std::vector<QPointer<QDialog>> opened;
};

} // namespace layoutwizardtest
