#pragma once
// What the charts of a section or integrated map page that their own
// builders lay out from the database have in common: page-unit, editable
// features in view "Base Map", one data-curve flag per curve feature (the
// curves a new horizontal range moves, with the symbols drawn on them; the
// title and anything else stays) and why the last build failed.
#include <QString>

#include <vector>

#include "section/layers/CSecBaseGroup.h"
#include "section/layers/SectionFrame.h"

namespace zr::section {

class CSecChartGroup : public CSecBaseGroup {
public:
    ~CSecChartGroup() override;

    std::vector<bool> Flags;  // per curve feature: a data curve

    // Why the last build failed, in the current language.
    QString GetBuildMessage() const { return m_buildMessage; }

protected:
    // Of group type `type`, page units, editable, view "Base Map".
    explicit CSecChartGroup(int type);
    // The base part and the flags; the build message stays.
    CSecChartGroup& operator=(const CSecChartGroup& other);

    void RemapFeaturesX(const HorizontalRemap& remap) override;

    // After a build that failed, as one that found nothing to draw: no
    // curve left behind, `message` kept for GetBuildMessage. Always false.
    bool FailBuild(const QString& message);

    QString m_buildMessage;
};

} // namespace zr::section
