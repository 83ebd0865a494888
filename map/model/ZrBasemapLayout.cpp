// Laying a plan page out on a paper from a page template, and placing the
// surround items under their fixed keys.
#include "ZrBasemap.h"

#include "CBaseGroup.h"
#include "PaperTables.h"

#include <cmath>
#include <optional>

namespace zr::model {

namespace {

// Both names lead to the same treatment: whether the sheet lies turned is read from the template's
// Rotation, not from the name.
bool IsAdaptive(const QString& name)
{
    return name.compare(QStringLiteral("Adaptive(Horizontal)"), Qt::CaseInsensitive) == 0
        || name.compare(QStringLiteral("Adaptive(Vertical)"), Qt::CaseInsensitive) == 0;
}

// Shares the slack of one axis among its margins in proportion to their
// sizes: a non-negative slack goes to the two inner margins, a negative one
// is taken from the inner and outer margins alike. Margins that are all 0
// have no proportion: they then share the slack equally.
void ShareSlack(double slack, double& in1, double& in2, double& out1, double& out2)
{
    // With slack 3 and inner margins 1 and 2, the sum is 3, so they grow by 1 and 2 to become 2
    // and 4. The outer margins stay as they are.
    if (slack >= 0.0) {
        const double sum = in1 + in2;
        if (sum != 0.0) {
            const double a = in1, b = in2;
            in1 += slack * a / sum;
            in2 += slack * b / sum;
        } else {
            in1 += slack / 2.0;
            in2 += slack / 2.0;
        }
        return;
    }
    // With slack -2, inner margins 1 and 1 and outer margins 2 and 4, u is 8: the inner ones lose
    // 0.25 each, the outer ones 0.5 and 1.
    const double u = in1 + in2 + out1 + out2;
    if (u != 0.0) {
        const double a = in1, b = in2, c = out1, d = out2;
        in1 += slack * a / u;
        in2 += slack * b / u;
        out1 += slack * c / u;
        out2 += slack * d / u;
    } else {
        in1 += slack / 4.0;
        in2 += slack / 4.0;
        out1 += slack / 4.0;
        out2 += slack / 4.0;
    }
}

} // namespace

void ZrBasemap::ApplyPaperTemplate(const D2DBox& range, const ZrTemplate& tmpl, double scale,
                                   double scaleDenominator, const QString& unit, PaperSizeTable* table)
{
    // The local table is built only when the caller gives none. It lives to the end of the
    // function because the paper found below is reached through a pointer.
    std::optional<PaperSizeTable> own;
    if (!table) {
        own.emplace();
        table = &*own;
    }
    const ZrPaperSize* found = table->FindPaper(tmpl.paperName);
    // A zero or non-finite scale would give an infinite page: treated like a
    // missing paper.
    if (!found || !std::isfinite(scale) || scale == 0.0)
        return;

    ZrPaperSize paper = *found;
    ZrTemplate t = tmpl;
    // Map units divided by map units per cm give page cm: a range 5000 wide at scale 100 takes 50
    // cm.
    const double dw = (range.xmax - range.xmin) / scale;
    const double dh = (range.ymax - range.ymin) / scale;
    // Width and Height describe the unturned sheet; lx and ly are its sides as it lies on the
    // page, so a turned sheet swaps them.
    const bool turned = t.Rotation != 0;
    const double lx = turned ? paper.Height : paper.Width;
    const double ly = turned ? paper.Width : paper.Height;

    // An adaptive template keeps its margins and fits the paper to the data. Any other template
    // keeps the paper and changes the margins until both add up.
    if (IsAdaptive(t.name)) {
        const double x = t.frameSize + t.out_Left + t.in_Left + dw + t.in_Right + t.frameSize + t.out_Right
            + 2.0 * t.DataExtend;
        const double y = t.out_Top + t.frameSize + t.in_Top + dh + t.in_Bottom + t.frameSize + t.out_Bottom
            + 2.0 * t.DataExtend;
        // x and y are measured on the page as it lies, so for a turned sheet they go back swapped.
        paper.Width = turned ? y : x;
        paper.Height = turned ? x : y;
    } else {
        // For lx 60, dw 50 and, on each side, outer margin 1, frame 0.2, inner margin 0.5 and
        // DataExtend 0.5, the slack is 60 - 2.2 - 2.2 - 50 = 5.6. Each inner margin then grows by
        // 2.8 to 3.3.
        const double slackX = lx - (t.out_Left + t.frameSize + t.in_Left + t.DataExtend)
            - (t.out_Right + t.frameSize + t.in_Right + t.DataExtend) - dw;
        const double slackY = ly - (t.out_Top + t.frameSize + t.in_Top + t.DataExtend)
            - (t.out_Bottom + t.frameSize + t.in_Bottom + t.DataExtend) - dh;
        ShareSlack(slackX, t.in_Left, t.in_Right, t.out_Left, t.out_Right);
        ShareSlack(slackY, t.in_Top, t.in_Bottom, t.out_Top, t.out_Bottom);
    }

    SetTemplate(t);
    SetPaperSize(paper);
    SetScale(scale, scale);
    // This must use the adjusted margins in t, not those in tmpl. In the example above xmin is 3.3
    // + 1 + 0.2 + 0.5 = 5, which leaves 5 cm on the right as well. The y axis starts from the top
    // margins.
    const double xmin = t.in_Left + t.out_Left + t.frameSize + t.DataExtend;
    const double ymin = t.in_Top + t.out_Top + t.frameSize + t.DataExtend;
    SetPageRect(D2DBox(xmin, xmin + dw, ymin, ymin + dh));
    SetMapDataRect(range);
    SetUnitName(unit);
    // Set after SetScale, which moves the denominator in proportion to the scale; the caller's
    // value has to be the one that stays.
    m_scaleDenominator = scaleDenominator;
}

CBaseGroup* ZrBasemap::Place(const QString& key, std::unique_ptr<CBaseGroup> item,
                             const std::function<void(CBaseGroup&)>& beforeAdd,
                             const std::function<void(CBaseGroup&)>& afterAdd)
{
    if (!item)
        return nullptr;
    if (CBaseGroup* old = FindGroup(key); old && old != item.get())
        RemoveGroup(old);
    // beforeAdd sees the item before the page owns it, afterAdd once it is stored under its key.
    // Both run ahead of Build, which makes the features from the item's fields, so values set
    // later would not show in them.
    if (beforeAdd)
        beforeAdd(*item);
    CBaseGroup* g = AddGroupToView(key, std::move(item), true);
    if (afterAdd)
        afterAdd(*g);
    if (auto* surround = dynamic_cast<ZrSurroundItem*>(g))
        surround->Build(*this);
    return g;
}

CBaseGroup* ZrBasemap::PlaceScaleBar(std::unique_ptr<CBaseGroup> item)
{
    return Place(kKeyScaleBar, std::move(item),
                 [this](CBaseGroup& g) {
                     if (auto* s = dynamic_cast<ZrSurroundItem*>(&g))
                         s->SetCoordinateSystemName(m_csName);
                 },
                 nullptr);
}

CBaseGroup* ZrBasemap::PlaceMeshLines(std::unique_ptr<CBaseGroup> item)
{
    return Place(kKeyMeshLines, std::move(item), nullptr, nullptr);
}

CBaseGroup* ZrBasemap::PlaceFrame(std::unique_ptr<CBaseGroup> item)
{
    // The extent comes from the page rectangle and template as they are now, so the layout has to
    // be applied first. Undoing DataExtend, inner margin and frame width leaves the outer margin:
    // with xmin 5 the left edge is 5 - 0.5 - 3.3 - 0.2 = 1.
    return Place(kKeyFrame, std::move(item), nullptr, [this](CBaseGroup& g) {
        const ZrTemplate& t = *m_template;
        const D2DBox& p = m_pageRect;
        g.pageExtent = D2DBox(p.xmin - t.DataExtend - t.in_Left - t.frameSize,
                                p.xmax + t.DataExtend + t.in_Right + t.frameSize,
                                p.ymin - t.DataExtend - t.in_Top - t.frameSize,
                                p.ymax + t.DataExtend + t.in_Bottom + t.frameSize);
        if (auto* s = dynamic_cast<ZrSurroundItem*>(&g))
            s->SetFrameWidth(t.frameSize);
    });
}

CBaseGroup* ZrBasemap::PlaceNorthArrow(std::unique_ptr<CBaseGroup> item)
{
    return Place(kKeyNorthArrow, std::move(item), nullptr, nullptr);
}

CBaseGroup* ZrBasemap::PlaceTitle(std::unique_ptr<CBaseGroup> item)
{
    return Place(kKeyTitle, std::move(item), nullptr, nullptr);
}

// Takes no value from the page beforehand, so both hooks are null, as for the mesh lines, north
// arrow and title.
CBaseGroup* ZrBasemap::PlaceMapLabel(std::unique_ptr<CBaseGroup> item)
{
    return Place(kKeyMapLabel, std::move(item), nullptr, nullptr);
}

} // namespace zr::model
