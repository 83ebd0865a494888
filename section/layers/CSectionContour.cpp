#include "section/layers/CSectionContour.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionFrame.h"

#include <QString>
#include <QStringLiteral>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::section {

namespace {

void CopyContourFields(CSectionContour& to, const CSectionContour& from)
{
    to.LabelSize = from.LabelSize;
    to.LabelFont = from.LabelFont;
    to.LabelColor = from.LabelColor;
    to.LabelBold = from.LabelBold;
    to.LabelDecimal = from.LabelDecimal;
    to.LabelType = from.LabelType;
    to.GridName = from.GridName;
    to.Smoothing = from.Smoothing;
    to.ColorScheme = from.ColorScheme;
    to.ColorTemplate = from.ColorTemplate;
    to.ColorTransform = from.ColorTransform;
    to.GradeCount = from.GradeCount;
    to.Levels = from.Levels;
    to.LevelColors = from.LevelColors;
    to.LevelLabels = from.LevelLabels;
    to.LevelWidths = from.LevelWidths;
}

} // namespace

CSectionContour::CSectionContour()
{
    type = zr::model::kGroupTypeSectionContour;
    SetCoordKind(zr::model::kCoordPageUnits);
}

CSectionContour::~CSectionContour() = default;

CSectionContour& CSectionContour::operator=(const CSectionContour& other)
{
    if (this == &other)
        return *this;
    CSecBaseGroup::operator=(other);
    CopyContourFields(*this, other);
    m_buildMessage = other.m_buildMessage;
    return *this;
}

void CSectionContour::Serialize(CArchive& ar) { CBaseGroup::Serialize(ar); }

bool CSectionContour::CreateFromGrid(const CSectionGrid* grid)
{
    (void)grid;
    return false;
}

void CSectionContour::LabelContours(zr::items::LabelLookup lookup) { (void)lookup; }

} // namespace zr::section
