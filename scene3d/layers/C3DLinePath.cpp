#include "scene3d/layers/C3DLinePath.h"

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
#include "scene3d/layers/C3DXYZLabel.h"

#include <QColor>
#include <QImage>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace zr::scene3d {

namespace {

constexpr int kLinePathVersion = 10200;
constexpr int kSmoothVersion = 10100;
constexpr std::int32_t kLinePathMaxCount = std::numeric_limits<std::int32_t>::max();
// The box a build starts from: a build without any valid row leaves it, and
// the scene ignores such a box.
constexpr double kLinePathEmptyMax = -3.4e38, kLinePathEmptyMin = 3.4e38;
// Label images above this height would only allocate: a damaged file's font
// size is held to it.
constexpr int kLinePathMaxPixels = 512;
const QString kLinePathFace = QStringLiteral("Arial");

QString LinePathTag() { return QStringLiteral("3DLinePath_1.2.0"); }

[[noreturn]] void RefuseLinePathRecord(const QString& layer)
{
    throw C3DMapReadError(
        zr::IsEnglish()
            ? QStringLiteral("The line path layer \"%1\" cannot be read: its record is damaged.").arg(layer)
            : QStringLiteral("测线图层“%1”无法读取：其记录已损坏。").arg(layer));
}

bool IsNullRowValue(double v) { return v == ZR_NULL_VALUE || !std::isfinite(v); }

double RowValueAt(const std::vector<double>& values, std::size_t k)
{
    return k < values.size() ? values[k] : ZR_NULL_VALUE;
}

// The line's name without its version: the letter of its type and its number.
QString NameWithoutVersion(const ZrLine& line)
{
    QString name = line.GetLineFullName();
    if (const int version = line.GetLineVersion(); version != 0) {
        const QString suffix = QLatin1Char('.') + QString::number(version);
        if (name.endsWith(suffix))
            name.chop(suffix.size());
    }
    return name;
}

int LinePathLabelPixels(double fontSize)
{
    if (!(fontSize >= 1.0))
        return 1;
    if (fontSize >= kLinePathMaxPixels)
        return kLinePathMaxPixels;
    return int(fontSize);
}

} // namespace

C3DLinePath::C3DLinePath() : C3DLayer(layer3d::kLinePath) {}

C3DLinePath::~C3DLinePath() { ReleaseGl(); }

void C3DLinePath::ReleaseGl()
{
    if (!m_list)
        return;
    Release3DDisplayList(m_scene, m_list);
    m_compiled = {};
}

const C3DCurve* C3DLinePath::GetCurve(int i) const
{
    if (i < 0 || i >= GetCurveCount())
        return nullptr;
    return Curves[std::size_t(i)].get();
}

void C3DLinePath::AddCurve(std::unique_ptr<C3DCurve> curve)
{
    if (!curve)
        return;
    Curves.push_back(std::move(curve));
    ++m_generation;
}

void C3DLinePath::ClearCurves()
{
    Curves.clear();
    ++m_generation;
}

void C3DLinePath::SetLabels(std::vector<D3Point> points, std::vector<QString> texts)
{
    const std::size_t n = std::min(points.size(), texts.size());
    points.resize(n);
    texts.resize(n);
    LabelPoints = std::move(points);
    LabelTexts = std::move(texts);
    ++m_generation;
}

QString C3DLinePath::LabelText(const ZrLine& line, int format)
{
    switch (format) {
    case 0:
        return QStringLiteral("%1 %2.%3:%4")
            .arg(line.GetLineStyle(), line.GetLineNo())
            .arg(line.GetLineVersion())
            .arg(line.GetLineFlightNo());
    case 1:
        return QStringLiteral("%1.%2:%3").arg(NameWithoutVersion(line)).arg(line.GetLineVersion()).arg(line.GetLineFlightNo());
    case 2:
    case 8:
        return line.GetLineNo();
    case 3:
        return NameWithoutVersion(line);
    case 4:
        return QStringLiteral("%1.%2").arg(NameWithoutVersion(line)).arg(line.GetLineVersion());
    case 5:
        return QStringLiteral("%1:%2").arg(line.GetLineNo()).arg(line.GetLineFlightNo());
    case 6:
        return QStringLiteral("%1.%2:%3").arg(line.GetLineNo()).arg(line.GetLineVersion()).arg(line.GetLineFlightNo());
    case 7:
        return line.GetLineStyle();
    case 9:
        return QString::number(line.GetLineFlightNo());
    default:
        return QString();
    }
}

std::vector<D3Point> C3DLinePath::LabelAnchors(const D3Point& start, const D3Point& end, int location)
{
    const double dx = end.x - start.x, dy = end.y - start.y;
    // A line runs backwards when it heads west (mostly east-west) or south.
    const bool backwards = std::abs(dx) > std::abs(dy) ? dx < 0 : dy < 0;
    switch (location) {
    case 0:
        return {start, end};
    case 1:
        return {backwards ? start : end};
    case 2:
        return {backwards ? end : start};
    default:
        return {};
    }
}

bool C3DLinePath::BuildFromDatabase(ZrDataBase* db)
{
    using namespace zr::items;
    if (!db)
        return false;
    SetProgressTitle(QStringLiteral("Create 3D Lines Map"));
    BeginProgress(500);
    StepProgress(0, 100);

    std::vector<std::unique_ptr<C3DCurve>> curves;
    std::vector<D3Point> labelPoints;
    std::vector<QString> labelTexts;
    D3DBox box(kLinePathEmptyMax, kLinePathEmptyMin, kLinePathEmptyMax, kLinePathEmptyMin, kLinePathEmptyMax, kLinePathEmptyMin);
    const bool constantZ = ZChannel == -1;
    const bool constantZNull = IsNullRowValue(ZConstant);

    const int lines = db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        if (!StepProgress(i, lines)) {
            EndProgress();
            return false;
        }
        if (!db->GetLineSelect(i))
            continue;
        ZrLine* line = db->GetLine(i);
        if (!line)
            continue;
        // One bulk read per column: missing columns read as nulls.
        const auto column = [line](int index) {
            const ZrChannel* channel = index >= 0 ? line->GetChannel(index) : nullptr;
            return channel ? channel->GetChannelValues() : std::vector<double>();
        };
        const std::vector<double> xs = column(XChannel);
        const std::vector<double> ys = column(YChannel);
        const std::vector<double> zs = constantZ ? std::vector<double>() : column(ZChannel);
        const auto n = std::size_t(std::max(0, line->GetPointCount()));
        std::vector<D3Point> points;
        if (!(constantZ && constantZNull)) {
            points.reserve(std::min({n, xs.size(), ys.size()}));
            for (std::size_t k = 0; k < n; ++k) {
                const double x = RowValueAt(xs, k), y = RowValueAt(ys, k);
                const double z = constantZ ? ZConstant : RowValueAt(zs, k);
                if (IsNullRowValue(x) || IsNullRowValue(y) || IsNullRowValue(z))
                    continue;
                points.push_back({x, y, z});
                box.maxX = std::max(box.maxX, x);
                box.minX = std::min(box.minX, x);
                box.maxY = std::max(box.maxY, y);
                box.minY = std::min(box.minY, y);
                box.maxZ = std::max(box.maxZ, z);
                box.minZ = std::min(box.minZ, z);
            }
        }
        if (DrawLabel != 0 && !points.empty()) {
            const QString text = LabelText(*line, LabelFormat);
            for (const D3Point& p : LabelAnchors(points.front(), points.back(), LabelLocation)) {
                labelPoints.push_back(p);
                labelTexts.push_back(text);
            }
        }
        // A line without a valid row still has its (empty) curve.
        auto curve = std::make_unique<C3DCurve>();
        curve->SetPoints(std::move(points));
        curves.push_back(std::move(curve));
    }

    // Whole: the new curves replace the old in one step.
    Curves = std::move(curves);
    LabelPoints = std::move(labelPoints);
    LabelTexts = std::move(labelTexts);
    Extent = box;
    ++m_generation;
    EndProgress();
    return true;
}

D3DBox C3DLinePath::GetExtent() const { return MappedExtent(); }

LinePathGeometry C3DLinePath::Geometry() const
{
    LinePathGeometry g;
    const D3Point a = Anchor();
    std::size_t total = 0;
    for (const auto& c : Curves)
        total += c->Points().size();
    g.vertices.resize(total * 3);
    float* out = g.vertices.data();
    std::int32_t next = 0;
    for (const auto& c : Curves) {
        const std::vector<D3Point>& pts = c->Points();
        if (pts.empty())
            continue;
        g.first.push_back(next);
        g.count.push_back(std::int32_t(pts.size()));
        next += std::int32_t(pts.size());
        for (const D3Point& p : pts) {
            *out++ = float(p.x - a.x);
            *out++ = float(p.y - a.y);
            *out++ = float(p.z - a.z);
        }
    }
    g.labels.reserve(LabelPoints.size());
    for (std::size_t k = 0; k < LabelPoints.size() && k < LabelTexts.size(); ++k) {
        const D3Point& p = LabelPoints[k];
        g.labels.push_back({float(p.x - a.x), float(p.y - a.y), float(p.z - a.z), LabelTexts[k]});
    }
    return g;
}

void C3DLinePath::Compile()
{
    const LinePathGeometry g = Geometry();
    if (!m_list)
        m_list = glGenLists(1);
    if (!m_list)
        return;
    const auto c = std::uint32_t(LineColor);
    const float r = float(c & 0xFF) / 255.0f, gr = float((c >> 8) & 0xFF) / 255.0f,
                b = float((c >> 16) & 0xFF) / 255.0f;
    glNewList(m_list, GL_COMPILE);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_HINT_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_STIPPLE);
    if (Smooth == 0) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
    glColor4f(r, gr, b, Opacity);
    glLineWidth(GLfloat(LineWidth));
    if (!g.first.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, g.vertices.data());
        for (std::size_t s = 0; s < g.first.size(); ++s)
            glDrawArrays(GL_LINE_STRIP, g.first[s], g.count[s]);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glDisable(GL_LINE_SMOOTH);
    // Labels in black, each text image at its anchor's raster position; GL
    // itself skips a label whose position falls outside the view.
    if (!g.labels.empty()) {
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const int pixels = LinePathLabelPixels(FontSize);
        for (const LinePathGeometry::Label& label : g.labels) {
            const QImage image = TextImage(kLinePathFace, pixels, label.text, QColor(Qt::black));
            if (image.isNull())
                continue;
            glRasterPos3f(label.x, label.y, label.z);
            glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
        }
    }
    glPopAttrib();
    glEndList();
    ++m_compiles;
}

void C3DLinePath::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f || !QOpenGLContext::currentContext())
        return;
    const CompiledState wanted{m_generation, LineColor, LineWidth, Opacity, Smooth, LinePathLabelPixels(FontSize)};
    if (!m_list || !(m_compiled == wanted)) {
        Compile();
        m_compiled = wanted;
    }
    if (!m_list)
        return;
    glPushMatrix();
    glDepthMask(GL_TRUE);
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glCallList(m_list);
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

bool C3DLinePath::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << LinePathTag();
        ar << XChannel << YChannel << ZChannel << LineWidth << LineColor << Smooth;
        ar << DrawLabel << LabelFormat << LabelLocation << FontSize;
        ar << std::int32_t(Curves.size());
        for (const auto& curve : Curves)
            curve->Serialize(ar);
        ar << std::int32_t(LabelPoints.size());
        for (const D3Point& p : LabelPoints)
            ar << float(p.x) << float(p.y) << float(p.z);
        ar << std::int32_t(LabelTexts.size());
        for (const QString& text : LabelTexts)
            ar << text;
        return true;
    }
    const int version = Read3DRecordTag(ar, QStringLiteral("3DLinePath"), kLinePathVersion);
    // Everything is read into locals first: a refused record changes nothing.
    std::int32_t x = 0, y = 0, z = 0, colour = 0;
    // Files older than the labels draw smoothed and unlabelled.
    std::int32_t smooth = 0, drawLabel = 0, format = LabelFormat, location = LabelLocation;
    double width = 0, fontSize = FontSize;
    std::vector<std::unique_ptr<C3DCurve>> curves;
    std::vector<D3Point> points;
    std::vector<QString> texts;
    try {
        ar >> x >> y >> z >> width >> colour;
        if (version >= kSmoothVersion)
            ar >> smooth;
        if (version >= kLinePathVersion)
            ar >> drawLabel >> format >> location >> fontSize;
        // Each curve holds at least its count.
        const std::int32_t nCurves = ar.ReadCount(kLinePathMaxCount, 4);
        curves.reserve(std::size_t(nCurves));
        for (std::int32_t i = 0; i < nCurves; ++i) {
            auto curve = std::make_unique<C3DCurve>();
            curve->Serialize(ar);
            curves.push_back(std::move(curve));
        }
        if (version >= kLinePathVersion) {
            const std::int32_t nPoints = ar.ReadCount(kLinePathMaxCount, 3 * 4);
            points.resize(std::size_t(nPoints));
            for (D3Point& p : points) {
                float px = 0, py = 0, pz = 0;
                ar >> px >> py >> pz;
                p = {px, py, pz};
            }
            // Texts are paired with the points: the counts must agree.
            const std::int32_t nTexts = ar.ReadCount(kLinePathMaxCount, 1);
            if (nTexts != nPoints)
                RefuseLinePathRecord(Name);
            texts.resize(std::size_t(nTexts));
            for (QString& text : texts)
                ar >> text;
        }
    } catch (const C3DMapReadError&) {
        throw;
    } catch (const CArchiveException&) {
        RefuseLinePathRecord(Name);
    }
    XChannel = x;
    YChannel = y;
    ZChannel = z;
    LineWidth = width;
    LineColor = colour;
    Smooth = smooth;
    DrawLabel = drawLabel;
    LabelFormat = format;
    LabelLocation = location;
    FontSize = fontSize;
    Curves = std::move(curves);
    LabelPoints = std::move(points);
    LabelTexts = std::move(texts);
    ++m_generation;
    return true;
}

void RegisterLinePathLayers()
{
    Zr3DBase::RegisterLayerType(layer3d::kLinePath, [](int) { return std::make_unique<C3DLinePath>(); });
    Zr3DBase::RegisterLayerType(layer3d::kXYZLabel, [](int) { return std::make_unique<C3DXYZLabel>(); });
}

} // namespace zr::scene3d
