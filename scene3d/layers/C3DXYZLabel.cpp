/*
 * Collects label points and texts, packs the text images into atlas pages and draws them as
 * upright quads in window space. Labels arrive from BuildFromDatabase through SetLabels, or from
 * Serialize, and both ways raise m_generation. Draw compares that number, the colour and the pixel
 * height with the state of the last atlas and calls MakeAtlas when they differ. Points, texts and
 * m_entries are parallel by index. BuildLabelAtlas works on images alone, while MakeAtlas needs a
 * current GL context and ReleaseGl opens a scope for one.
 */
#include "scene3d/layers/C3DXYZLabel.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QHash>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace zr::scene3d {

namespace {

constexpr int kXYZLabelVersion = 10000;
constexpr std::int32_t kXYZMaxCount = std::numeric_limits<std::int32_t>::max();
// Start values for a box that is still empty: the first point replaces both ends of an axis. With
// no points the box stays inverted, its maxima below its minima.
constexpr double kXYZEmptyMax = -3.4e38, kXYZEmptyMin = 3.4e38;
// Label images above this height would only allocate: a damaged file's size
// is held to it.
constexpr int kXYZMaxPixels = 512;
// Atlas pages are squares of this side at most; blank pixels around each
// image keep linear filtering from bleeding a neighbour in.
constexpr int kAtlasPage = 4096;
constexpr int kAtlasGap = 2;
const QString kXYZLabelFace = QStringLiteral("Arial");

QString XYZLabelTag() { return QStringLiteral("3DXYZLabel_1.0.0"); }

[[noreturn]] void RefuseXYZLabelRecord(const QString& layer)
{
    throw C3DMapReadError(
        zr::IsEnglish()
            ? QStringLiteral("The label layer \"%1\" cannot be read: its record is damaged.").arg(layer)
            : QStringLiteral("标注图层“%1”无法读取：其记录已损坏。").arg(layer));
}

// NaN and infinities count as null too, so they reach neither the extent nor the projection.
bool IsNullLabelValue(double v) { return v == ZR_NULL_VALUE || !std::isfinite(v); }

// A column shorter than the X column reads as null past its end, so its missing rows are skipped
// instead of read out of bounds.
double LabelValueAt(const std::vector<double>& values, std::size_t k)
{
    return k < values.size() ? values[k] : ZR_NULL_VALUE;
}

// The label height in pixels: 0 (nothing drawn) below one pixel.
int XYZLabelPixels(double size)
{
    // Written as a negated test so that NaN also gives 0.
    if (!(size >= 1.0))
        return 0;
    // The upper limit is tested before the conversion, because turning a double too large for an
    // int into one is undefined. A size of 15.7 gives 15, and 9000 gives 512.
    if (size >= kXYZMaxPixels)
        return kXYZMaxPixels;
    return int(size);
}

D3DBox LabelBoxOf(const std::vector<D3Point>& points)
{
    D3DBox box(kXYZEmptyMax, kXYZEmptyMin, kXYZEmptyMax, kXYZEmptyMin, kXYZEmptyMax, kXYZEmptyMin);
    for (const D3Point& p : points) {
        box.maxX = std::max(box.maxX, p.x);
        box.minX = std::min(box.minX, p.x);
        box.maxY = std::max(box.maxY, p.y);
        box.minY = std::min(box.minY, p.y);
        box.maxZ = std::max(box.maxZ, p.z);
        box.minZ = std::min(box.minZ, p.z);
    }
    return box;
}

} // namespace

// Works in three passes: place each distinct text, copy the images into pages, then divide the
// pixel rectangles by the page sizes. The order matters because a page is cut to the height its
// rows use, which is known only after the last text is placed.
LabelAtlas BuildLabelAtlas(const std::vector<QString>& texts, const QString& face, int pixelSize,
                           std::uint32_t colorref, int pageSize)
{
    LabelAtlas atlas;
    // Sized before the early return, so callers get one entry per text even when nothing can be
    // drawn; an untouched entry keeps page -1.
    atlas.entries.resize(texts.size());
    if (pixelSize < 1 || pageSize < 1)
        return atlas;
    const QColor colour = ColorFromRef(colorref);
    const int rowHeight = pixelSize + kAtlasGap;
    // Shelf packing: every image is pixelSize high, so a page is rows of them.
    struct Placed {
        int page = -1;
        int x = 0, y = 0, width = 0;
        double advance = 0;
    };
    // Keyed by the text, so repeated values cost one image. Texts that could not be placed are
    // kept here too, with page -1, and are not rendered again.
    QHash<QString, Placed> placed;
    std::vector<std::pair<QImage, Placed>> images;
    int page = -1, x = 0, y = 0;
    std::vector<int> pageHeights;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const QString& text = texts[k];
        if (text.isEmpty())
            continue;
        auto it = placed.find(text);
        if (it == placed.end()) {
            const QImage image = TextImage(face, pixelSize, text, colour);
            Placed p;
            p.advance = TextAdvance(face, pixelSize, text);
            // Held to the page width so that the row copy further down stays inside the page.
            p.width = std::min(image.width(), pageSize);
            if (image.isNull() || image.height() > pageSize) {
                placed.insert(text, p);
                continue;
            }
            // Starts a new row when the image does not fit beside the last one. With pages of 100
            // and 15-pixel text the rows begin at 0, 17, 34, 51, 68 and 85; the next would begin
            // at 102, so the following test opens a new page.
            if (page < 0 || x + p.width > pageSize) {
                x = 0;
                y += rowHeight;
            }
            if (page < 0 || y + pixelSize > pageSize) {
                ++page;
                pageHeights.push_back(0);
                x = 0;
                y = 0;
            }
            p.page = page;
            p.x = x;
            p.y = y;
            x += p.width + kAtlasGap;
            // The page ends at the bottom of its lowest row, without the gap below it.
            pageHeights[std::size_t(page)] = std::max(pageHeights[std::size_t(page)], y + pixelSize);
            images.emplace_back(image, p);
            it = placed.insert(text, p);
        }
        const Placed& p = it.value();
        if (p.page < 0)
            continue;
        LabelAtlas::Entry& e = atlas.entries[k];
        e.page = p.page;
        // The quad spans the text's advance, as s1 does, so image columns beyond the advance are
        // not shown.
        e.width = float(p.advance);
        e.height = float(pixelSize);
        // Filled in below, once the page heights are known.
        e.s0 = float(p.x);
        e.s1 = float(p.x + p.advance);
        // With images stored bottom-up, row p.y is the foot of the text. So t0 is its top edge and
        // t1 its bottom edge, and Draw pairs them with r[3] and r[2].
        e.t0 = float(p.y + pixelSize);
        e.t1 = float(p.y);
    }
    for (int h : pageHeights)
        atlas.pages.emplace_back(pageSize, std::max(1, h), QImage::Format_RGBA8888).fill(Qt::transparent);
    // Images are stored bottom-up: their first row is the page row y.
    for (const auto& [image, p] : images) {
        QImage& target = atlas.pages[std::size_t(p.page)];
        // Four bytes per pixel on both sides: the copy relies on TextImage giving a 32-bit format
        // with the same channel order as the page.
        const std::size_t rowBytes = std::size_t(p.width) * 4;
        for (int r = 0; r < image.height(); ++r)
            std::memcpy(target.scanLine(p.y + r) + std::size_t(p.x) * 4, image.constScanLine(r), rowBytes);
    }
    for (LabelAtlas::Entry& e : atlas.entries) {
        if (e.page < 0)
            continue;
        // Each page has its own height, so the division uses the entry's page. In a page 32 pixels
        // high, 15-pixel text in the second row gets t0 = 32 / 32 = 1 and t1 = 17 / 32 = 0.53.
        const QImage& target = atlas.pages[std::size_t(e.page)];
        e.s0 /= float(target.width());
        e.s1 /= float(target.width());
        e.t0 /= float(target.height());
        e.t1 /= float(target.height());
    }
    return atlas;
}

C3DXYZLabel::C3DXYZLabel() : C3DLayer(layer3d::kXYZLabel) {}

C3DXYZLabel::~C3DXYZLabel() { ReleaseGl(); }

void C3DXYZLabel::ReleaseGl()
{
    // Without textures there is nothing to delete, and no context scope is opened.
    if (m_textures.empty())
        return;
    const Gl3DContextScope scope(m_scene);
    if (scope.HasGl())
        glDeleteTextures(GLsizei(m_textures.size()), m_textures.data());
    // The names are dropped even when no GL was available. The default state has generation 0
    // while m_generation starts at 1, so a later Draw makes the atlas again.
    m_textures.clear();
    m_entries.clear();
    m_atlasState = {};
}

void C3DXYZLabel::SetLabels(std::vector<D3Point> points, std::vector<QString> texts)
{
    const std::size_t n = std::min(points.size(), texts.size());
    points.resize(n);
    texts.resize(n);
    LabelPoints = std::move(points);
    LabelTexts = std::move(texts);
    Extent = LabelBoxOf(LabelPoints);
    // Tells Draw that the atlas is out of date; the textures themselves are replaced there, where
    // a context is current.
    ++m_generation;
}

QString C3DXYZLabel::ValueText(double value) { return QString::asprintf("%lf", value); }

// Rows and lines without usable data are skipped, not treated as failures. A database that yields
// no label still returns true and leaves the layer empty.
bool C3DXYZLabel::BuildFromDatabase(ZrDataBase* db)
{
    using namespace zr::items;
    if (!db)
        return false;
    SetProgressTitle(QStringLiteral("Create 3D Labeling "));
    BeginProgress(500);
    StepProgress(0, 100);

    std::vector<D3Point> points;
    std::vector<QString> texts;
    const int lines = db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        // On cancelling, the progress is closed here, and the points gathered so far are dropped
        // with the local vectors.
        if (!StepProgress(i, lines)) {
            EndProgress();
            return false;
        }
        if (!db->GetLineSelect(i))
            continue;
        ZrLine* line = db->GetLine(i);
        if (!line)
            continue;
        // Only the X and label columns are required up front. A missing Y or Z column reads as
        // nulls, which drops every row of the line in the position test below.
        const ZrChannel* xChannel = XChannel >= 0 ? line->GetChannel(XChannel) : nullptr;
        const ZrChannel* labelChannel = LabelChannel >= 0 ? line->GetChannel(LabelChannel) : nullptr;
        if (!xChannel || !labelChannel)
            continue;
        // One bulk read per column; a missing column reads as nulls.
        const auto values = [line](int index) {
            const ZrChannel* channel = index >= 0 ? line->GetChannel(index) : nullptr;
            return channel ? channel->GetChannelValues() : std::vector<double>();
        };
        const std::vector<double> xs = xChannel->GetChannelValues();
        const std::vector<double> ys = values(YChannel);
        const std::vector<double> zs = values(ZChannel);
        // A row is left out when its mask cell is null. If the mask column is set but missing from
        // this line, all its cells read as null and the whole line gives no labels.
        const bool masked = ShieldColumn != -1;
        const std::vector<double> mask = masked ? values(ShieldColumn) : std::vector<double>();
        const bool textLabels = labelChannel->GetChannelDataStyle() == ZR_STYLE_TEXT;
        const std::vector<QString> labelTexts = textLabels ? labelChannel->GetChannelTexts() : std::vector<QString>();
        const std::vector<double> labelValues = textLabels ? std::vector<double>() : labelChannel->GetChannelValues();
        // The X column decides the number of rows; a negative count is taken as zero before the
        // unsigned conversion.
        const auto n = std::size_t(std::max(0, xChannel->GetChannelPointCount()));
        for (std::size_t j = 0; j < n; ++j) {
            if (masked && IsNullLabelValue(LabelValueAt(mask, j)))
                continue;
            const double x = LabelValueAt(xs, j), y = LabelValueAt(ys, j), z = LabelValueAt(zs, j);
            if (IsNullLabelValue(x) || IsNullLabelValue(y) || IsNullLabelValue(z))
                continue;
            QString text;
            if (textLabels) {
                if (j >= labelTexts.size())
                    continue;
                text = labelTexts[j];
                // A cell holding only an asterisk is treated as empty.
                if (text.isEmpty() || text == QLatin1String("*"))
                    continue;
            } else {
                const double v = LabelValueAt(labelValues, j);
                if (IsNullLabelValue(v))
                    continue;
                text = ValueText(v);
            }
            points.push_back({x, y, z});
            texts.push_back(std::move(text));
        }
    }
    // Whole: the new labels replace the old in one step.
    SetLabels(std::move(points), std::move(texts));
    EndProgress();
    return true;
}

D3DBox C3DXYZLabel::GetExtent() const { return MappedExtent(); }

// Replaces the textures and entries from the current texts. A GL context must be current: Draw
// checks this before calling, and the old textures are deleted here directly.
void C3DXYZLabel::MakeAtlas(int pixels)
{
    if (!m_textures.empty()) {
        glDeleteTextures(GLsizei(m_textures.size()), m_textures.data());
        m_textures.clear();
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // If the query leaves maxSize at 0, the page side becomes 64 instead of a size no image fits
    // in.
    const int pageSize = std::clamp(int(maxSize), 64, kAtlasPage);
    LabelAtlas atlas = BuildLabelAtlas(LabelTexts, kXYZLabelFace, pixels, std::uint32_t(LabelColor), pageSize);
    m_entries = std::move(atlas.entries);
    m_textures.assign(atlas.pages.size(), 0);
    if (!m_textures.empty())
        glGenTextures(GLsizei(m_textures.size()), m_textures.data());
    // The pixel store settings belong to the client state and are put back after the upload. Page
    // rows are width * 4 bytes, so an alignment of 4 and a row length of 0 match them without
    // padding.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (std::size_t p = 0; p < atlas.pages.size(); ++p) {
        const QImage& page = atlas.pages[p];
        glBindTexture(GL_TEXTURE_2D, m_textures[p]);
        // Only level 0 is uploaded, and the default minifying filter would expect mipmaps and
        // leave the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page.width(), page.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     page.constBits());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopClientAttrib();
    ++m_atlasBuilds;
}

void C3DXYZLabel::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f || LabelPoints.empty() || !QOpenGLContext::currentContext())
        return;
    const int pixels = XYZLabelPixels(LabelSize);
    if (pixels < 1)
        return;
    // The pixel height is compared, not LabelSize, so a change from 15.2 to 15.7 keeps the atlas.
    const AtlasState wanted{m_generation, LabelColor, pixels};
    if (m_textures.empty() || !(m_atlasState == wanted)) {
        MakeAtlas(pixels);
        m_atlasState = wanted;
    }
    if (m_textures.empty())
        return;

    // The matrices the labels are anchored with: the layer's placement.
    glPushMatrix();
    // Together these calls map a height to (z - zBase + zShift) * zScale, less origin.z. With
    // zBase 100, zScale 2, zShift 5 and minZ 120, a point at 130 gets 40 from the corner and (10 +
    // 5) * 2 = 30 from the rest: 70.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    double mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    glPopMatrix();
    double m[16]; // projection × modelview, column-major
    // Multiplied once per frame, so that each label needs only one matrix applied to its point.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[c * 4 + r] = pr[r] * mv[c * 4] + pr[4 + r] * mv[c * 4 + 1] + pr[8 + r] * mv[c * 4 + 2] +
                           pr[12 + r] * mv[c * 4 + 3];

    // Each label as a window-space quad at its anchor's depth, gathered by
    // atlas page: one draw call per page.
    const std::size_t pages = m_textures.size();
    std::vector<std::vector<float>> vertices(pages), coords(pages);
    const D3Point a{Extent.minX, Extent.minY, Extent.minZ};
    const std::size_t n = std::min({LabelPoints.size(), LabelTexts.size(), m_entries.size()});
    for (std::size_t k = 0; k < n; ++k) {
        const LabelAtlas::Entry& e = m_entries[k];
        if (e.page < 0)
            continue;
        // Taken relative to the same corner the matrix was moved to; the two must stay in step.
        // Subtracting in double keeps small offsets exact at large map coordinates.
        const double x = LabelPoints[k].x - a.x, y = LabelPoints[k].y - a.y, z = LabelPoints[k].z - a.z;
        const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        // A point at or behind the eye has no valid projection; the negated test also skips NaN.
        if (!(cw > 0.0))
            continue;
        const double cz = (m[2] * x + m[6] * y + m[10] * z + m[14]) / cw;
        // Only the depth range is tested. A point beyond the side of the window is kept, since its
        // text may still reach into view, and GL clips the rest.
        if (cz < -1.0 || cz > 1.0)
            continue;
        // The usual viewport mapping: in a viewport 800 wide starting at 0, a projected x of 0.5
        // gives 800 * 1.5 / 2 = 600.
        const double wx = vp[0] + vp[2] * ((m[0] * x + m[4] * y + m[8] * z + m[12]) / cw + 1.0) / 2.0;
        const double wy = vp[1] + vp[3] * ((m[1] * x + m[5] * y + m[9] * z + m[13]) / cw + 1.0) / 2.0;
        const double wz = (cz + 1.0) / 2.0;
        if (!std::isfinite(wx) || !std::isfinite(wy))
            continue;
        // The text begins at the point and is centred on it vertically.
        const auto r = TextRectangle(wx, wy, e.height, e.height > 0 ? e.width / e.height : 0.0, 1);
        std::vector<float>& v = vertices[std::size_t(e.page)];
        std::vector<float>& t = coords[std::size_t(e.page)];
        const float fz = float(wz);
        v.insert(v.end(), {float(r[0]), float(r[3]), fz, float(r[1]), float(r[3]), fz, float(r[1]), float(r[2]), fz,
                           float(r[0]), float(r[2]), fz});
        t.insert(t.end(), {e.s0, e.t0, e.s1, e.t0, e.s1, e.t1, e.s0, e.t1});
    }

    // Saves the states changed below for the layers drawn afterwards. The matrix mode is not
    // covered by these bits, which is why it is set by hand at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    // A near of 0 and a far of -1 turn z into 2z - 1, so a depth of 0.25 becomes -0.5 and, with
    // the default depth range, lands at 0.25 again.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Window pixels, and window depth as z: the quads keep their anchors' depth.
    glOrtho(vp[0], vp[0] + vp[2], vp[1], vp[1] + vp[3], 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth writes, the transparent parts of a quad cannot hide what is drawn later.
    glDepthMask(GL_FALSE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The texture carries the colour and the coverage.
    glColor4f(1.0f, 1.0f, 1.0f, 0.99f * std::clamp(Opacity, 0.0f, 1.0f));
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (std::size_t p = 0; p < pages; ++p) {
        if (vertices[p].empty())
            continue;
        glBindTexture(GL_TEXTURE_2D, m_textures[p]);
        glVertexPointer(3, GL_FLOAT, 0, vertices[p].data());
        glTexCoordPointer(2, GL_FLOAT, 0, coords[p].data());
        glDrawArrays(GL_QUADS, 0, GLsizei(vertices[p].size() / 3));
    }
    // Also drops the array pointers into the local vectors before those are freed.
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// Reading follows the writing order field by field. ShieldColumn is not part of the record, so a
// layer keeps its present value after loading.
bool C3DXYZLabel::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << XYZLabelTag();
        ar << XChannel << YChannel << ZChannel << LabelChannel << LabelColor << LabelSize;
        ar << std::int32_t(LabelPoints.size());
        for (const D3Point& p : LabelPoints)
            ar << p.x << p.y << p.z;
        ar << std::int32_t(LabelTexts.size());
        for (const QString& text : LabelTexts)
            ar << text;
        return true;
    }
    Read3DRecordTag(ar, QStringLiteral("3DXYZLabel"), kXYZLabelVersion);
    // Everything is read into locals first: a refused record changes nothing.
    std::int32_t x = 0, y = 0, z = 0, label = 0, colour = 0;
    double size = 0;
    std::vector<D3Point> points;
    std::vector<QString> texts;
    try {
        ar >> x >> y >> z >> label >> colour >> size;
        // A point takes 24 bytes, the least size given for each item, so a damaged count is caught
        // before the resize.
        const std::int32_t nPoints = ar.ReadCount(kXYZMaxCount, 3 * 8);
        points.resize(std::size_t(nPoints));
        for (D3Point& p : points)
            ar >> p.x >> p.y >> p.z;
        // Texts are paired with the points: the counts must agree.
        const std::int32_t nTexts = ar.ReadCount(kXYZMaxCount, 1);
        if (nTexts != nPoints)
            RefuseXYZLabelRecord(Name);
        texts.resize(std::size_t(nTexts));
        for (QString& text : texts)
            ar >> text;
    } catch (const C3DMapReadError&) {
        // A refusal raised inside the block already carries its message and passes unchanged;
        // archive errors are turned into one that names the layer.
        throw;
    } catch (const CArchiveException&) {
        RefuseXYZLabelRecord(Name);
    }
    XChannel = x;
    YChannel = y;
    ZChannel = z;
    LabelChannel = label;
    LabelColor = colour;
    LabelSize = size;
    LabelPoints = std::move(points);
    LabelTexts = std::move(texts);
    // The old textures may still exist, so the new generation makes the next Draw replace them
    // even if colour and size are the same.
    ++m_generation;
    return true;
}

} // namespace zr::scene3d
