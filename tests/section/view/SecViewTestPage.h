#pragma once
// The section page the section view tests start from: a 20 x 16 cm paper,
// a main view inside it and one layer that fills its box in page units (a
// slow one keeps drawing until it is cancelled).
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrSecBasemap.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace zr::test {

class SecTestGroup : public model::CBaseGroup {
public:
    model::D2DBox box;
    QColor colour = Qt::blue;
    std::atomic<bool> slow{false};
    std::atomic<bool> drawing{false};

    // The box is in page units already: the extent every drawing reads.
    model::D2DBox* GetMapExtent() override
    {
        pageExtent = box;
        return &pageExtent;
    }

    bool DrawGdiPlus(QPainter* g, model::MapDrawContext* ctx, int) override
    {
        const QPoint a = ctx->PageToDevice(model::D2DPoint(box.xmin, box.ymin));
        const QPoint b = ctx->PageToDevice(model::D2DPoint(box.xmax, box.ymax));
        g->fillRect(QRect(a, b).normalized(), colour);
        if (!slow)
            return true;
        drawing = true;
        QElapsedTimer t;
        t.start();
        for (qint64 i = 0; t.elapsed() < 20000; ++i) {
            if (!model::DrawProgressStep(ctx, i, qint64(1) << 40)) {
                drawing = false;
                return false;
            }
            QThread::usleep(200);
        }
        drawing = false;
        return true;
    }
};

inline constexpr double kSecTestPaperWidth = 20.0;
inline constexpr double kSecTestPaperHeight = 16.0;

// The page with its main view named `mainName` over (1..19, 1..15) cm and the
// layer "Box" over (2..18, 2..14) cm in it; group (optional) receives the layer.
inline std::unique_ptr<model::ZrSecBasemap> MakeSecTestPage(const QString& mainName, SecTestGroup** group = nullptr)
{
    auto page = std::make_unique<model::ZrSecBasemap>();
    model::PageSetupParam paper;
    paper.strPaperName = QStringLiteral("Test");
    paper.dWidth = kSecTestPaperWidth;
    paper.dHeight = kSecTestPaperHeight;
    page->SetPageSetup(paper);
    const model::D2DBox sheet(0.0, kSecTestPaperWidth, 0.0, kSecTestPaperHeight);
    page->SetPageRect(sheet);
    page->SetMapDataRect(sheet);
    page->SetScale(1.0, 1.0);
    const int mainId =
        page->FindOrAddView(mainName, -1, model::D2DBox(1.0, 19.0, 1.0, 15.0), model::kViewKindMain, 0);
    auto g = std::make_unique<SecTestGroup>();
    g->name = QStringLiteral("Box");
    g->box = model::D2DBox(2.0, 18.0, 2.0, 14.0);
    if (group)
        *group = g.get();
    page->AddGroup(QStringLiteral("Box"), std::move(g), mainName, mainId, false);
    return page;
}

} // namespace zr::test
