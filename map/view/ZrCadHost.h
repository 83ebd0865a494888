#pragma once
// What the CAD toolbar needs from the view it draws into: the page, the layer
// being edited, the transform, the history of the page and a way to repaint.
// Map views and section views each give the toolbar one of these.
#include "map/model/MapDrawContext.h"

#include <memory>

class QWidget;

namespace zr::model {
class CBaseGroup;
class FEATURE;
class ZrBase;
} // namespace zr::model

namespace zr {

// Held while the toolbar changes the page; its end schedules the redraw.
class ZrCadEditGuard {
public:
    virtual ~ZrCadEditGuard() = default;
};

class ZrCadHost {
public:
    virtual ~ZrCadHost() = default;

    // The widget the pointer moves over (focus, cursor, repaint).
    virtual QWidget* CadWidget() const = 0;
    virtual model::ZrBase* CadPage() const = 0;
    // The layer being edited; null when there is none.
    virtual model::CBaseGroup* CadLayer() const = 0;
    virtual model::MapDrawContext* CadContext() const = 0;
    virtual model::ZrRect CadClientRect() const = 0;
    virtual bool CadIsEditing() const = 0;
    // Leaves editing (a press of the select tool outside the layer).
    virtual void CadExit() = 0;
    // Records in the page's own history; the feature is in the layer.
    virtual void CadRecordAdd(model::FEATURE* feature, model::CBaseGroup* layer) = 0;
    virtual void CadRecordModify(model::FEATURE* feature, const model::FEATURE* before,
                                 model::CBaseGroup* layer) = 0;
    virtual void CadRecordDelete(model::FEATURE* feature, model::CBaseGroup* layer) = 0;
    virtual void CadMarkModified() = 0;
    // Repaint; with render the page is drawn anew first.
    virtual void CadRefresh(bool render) = 0;
    virtual std::unique_ptr<ZrCadEditGuard> CadEditScope() = 0;
    // A command for the view (one the toolbar does not carry out itself).
    virtual bool CadForwardCommand(int id) = 0;
};

} // namespace zr
