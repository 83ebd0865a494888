#pragma once
// The CAD toolbar's view interface as every page view gives it: the view's
// viewport and client rectangle, repaints, edit scopes and the modified flag
// of the view's document, commands forwarded to the view, and the feature
// records of the page's own history. A kind of view adds its page, its
// current layer, its transform, when it edits and how it stops.
#include "map/model/MapDrawContext.h"
#include "map/view/ZrCadHost.h"

#include <memory>

class QWidget;

namespace zr::model {
class CBaseGroup;
class FEATURE;
} // namespace zr::model

namespace zr {

class ZrPageDocument;
class ZrPageView;
struct ZrCommandState;

// The state of one of the CAD toolbar's own commands while the view edits
// (`editing`) or not; false when the toolbar is not there or the id is not
// one of its commands (the state is then left as it was).
bool CadToolBarCommandState(int id, bool editing, ZrCommandState& state);

class ZrPageViewCadHost : public ZrCadHost {
public:
    explicit ZrPageViewCadHost(ZrPageView* view) : m_pageView(view) {}
    // The toolbar lets go of a host that goes.
    ~ZrPageViewCadHost() override;

    QWidget* CadWidget() const override;
    model::ZrRect CadClientRect() const override;
    void CadMarkModified() override;
    void CadRefresh(bool render) override;
    std::unique_ptr<ZrCadEditGuard> CadEditScope() override;
    bool CadForwardCommand(int id) override;

protected:
    // The view's document (null: none).
    virtual ZrPageDocument* CadDocument() const = 0;

private:
    ZrPageView* m_pageView;
};

// The feature records go into a history of type `History` (null: none).
template <class History>
class ZrPageViewCadHostOf : public ZrPageViewCadHost {
public:
    using ZrPageViewCadHost::ZrPageViewCadHost;

    void CadRecordAdd(model::FEATURE* feature, model::CBaseGroup* layer) override
    {
        if (History* h = CadHistory())
            h->RecordAddFeature(feature, layer);
    }
    void CadRecordModify(model::FEATURE* feature, const model::FEATURE* before, model::CBaseGroup* layer) override
    {
        if (History* h = CadHistory())
            h->RecordModifyFeature(feature, before, layer);
    }
    void CadRecordDelete(model::FEATURE* feature, model::CBaseGroup* layer) override
    {
        if (History* h = CadHistory())
            h->RecordDeleteFeature(feature, layer);
    }

protected:
    virtual History* CadHistory() const = 0;
};

} // namespace zr
