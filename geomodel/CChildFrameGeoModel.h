#pragma once
// The window of one open geological model: the model toolbar, the plan and
// section tab views beside the 3-D model view in proportional splitters,
// and the file life of every document file window (lock, backup every ten
// minutes, close with its question, duplicate, rename, delete); its close
// box only hides it.
#include "map/frame/ZrFileFrame.h"

#include <memory>

class CMainFrame;

namespace zr::geomodel {

class CGeoModelDoc;
class CGeoModel3DView;
class CGeoModelTabView;

inline constexpr int kTreeImageGeoModel = 8;
inline constexpr int kGeoModelToolBar = 576;

class CChildFrameGeoModel : public ZrFileFrame {
    Q_OBJECT
public:
    static CChildFrameGeoModel* Create(CMainFrame& main, std::unique_ptr<CGeoModelDoc> doc);
    static CChildFrameGeoModel* From(ZrChildFrame* frame);
    ~CChildFrameGeoModel() override;

    CGeoModelDoc* GetModelDoc() const;
    CGeoModel3DView* Get3DViewPane() const;
    CGeoModelTabView* GetPlanTabPane() const;
    CGeoModelTabView* GetSectionTabPane() const;
    // Closes the modeless 3-D display settings of the model, when open.
    void CloseDisplaySettingsDialog();

protected:
    explicit CChildFrameGeoModel(CMainFrame& main);
    void OpenCopy(const QString& path) override;
};

} // namespace zr::geomodel
