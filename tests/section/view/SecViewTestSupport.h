#pragma once
// A section view on a test page, as the section view tests open one: the
// document takes the page, the view is sized, optionally shown (and waited
// for), initialised and, when asked, given time to finish its first render;
// the document starts unmodified.
#include "map/model/ZrSecBasemap.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace zr::test {

struct SecViewOpening {
    bool shown = false;
    // Waits for the first render (up to 10 s) after the initial update.
    bool waitIdle = false;
};

inline std::unique_ptr<CDlgSecView> OpenSecTestView(CSecDoc& doc, std::unique_ptr<model::ZrSecBasemap> page,
                                                    QSize size, SecViewOpening opening = {})
{
    doc.SetSectionMap(std::move(page));
    auto view = std::make_unique<CDlgSecView>();
    view->SetDocument(&doc);
    view->resize(size);
    if (opening.shown) {
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    view->OnInitialUpdate();
    if (opening.waitIdle)
        EXPECT_TRUE(view->WaitForIdle(10000));
    doc.SetModifiedFlag(false);
    return view;
}

// Shown, and its first render finished.
inline constexpr SecViewOpening kSecViewShownIdle{true, true};

} // namespace zr::test
