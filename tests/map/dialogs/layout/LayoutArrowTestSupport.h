#pragma once
// Shared by the north-arrow and scale-bar dialog tests: a map view shown
// offscreen on a small page, on which picks are clicked with QTest, and a
// settings file of the dialogs' own in a temporary folder.
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace layouttest {

class LayoutPickFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        ini = dir.filePath(QStringLiteral("MapSettings.ini"));
        doc = std::make_unique<zr::CMapDoc>();
        doc->OnNewDocument();
        doc->SetBasemap(zr::test::MakeTestPage(zr::model::D2DBox(0, 1000, 0, 800), zr::model::D2DBox(1, 11, 1, 9),
                                               100, 10000));
        doc->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        zr::MapPickSession::Instance().Cancel();
        main.reset();
        doc.reset();
        zr::ZrUiScript::SetScripted(false);
        zr::model::CBaseGroup::WaitForClearing();
    }
    // Shows the page in a view of its own, offscreen.
    void ShowView()
    {
        main = std::make_unique<QMainWindow>();
        view = new zr::CDlgMapView;
        view->SetDocument(doc.get());
        main->setCentralWidget(view);
        main->resize(520, 420);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        view->OnInitialUpdate();
        ASSERT_TRUE(view->WaitForIdle(10000));
    }
    void Click(QPoint p) { QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void Esc() { QTest::keyClick(view->Viewport(), Qt::Key_Escape); }
    // Where a click at `p` lands on the page (centimetres).
    zr::model::D2DPoint PageAt(QPoint p) const
    {
        const zr::model::MapDrawContext* dc = Page().GetDrawContext();
        return dc->MapToPage(dc->DeviceToMap(p));
    }
    zr::model::ZrBasemap& Page() const { return *doc->GetBasemap(); }

    QTemporaryDir dir;
    QString ini;
    std::unique_ptr<zr::CMapDoc> doc;
    std::unique_ptr<QMainWindow> main;
    zr::CDlgMapView* view = nullptr;
};

} // namespace layouttest
