// "Custom Slice": the plane list, the origin sliders, the strike and dip
// boxes and the section preview.
#include "scene3d/voxel/dialogs/CDlg3DCustomPlane.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/voxel/MarchingCubesTables.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "platform/text/ZrText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using zr::mapdlg::Tr;
using zr::scene3d::voxel::CustomSliceParam;

namespace zr::scene3d::voxel {

// Lets the user edit a list of cutting planes and see where they cross a box. Slices holds the
// finished planes and Current the index of the one in hand, while the text boxes hold the plane
// being edited, which enters the list through OnAdd or OnModify. Changes end in UpdatePreview,
// which reads the boxes, hands the planes to the preview widget and calls ComputeSections; that
// stores triangles in world coordinates for DrawExtra to draw. Sliders and origin boxes mirror
// each other, with slider signals blocked in one direction so that they don't chase each other.
// Box and Slices must be set before OnInitDialog.
QString CustomSliceNumberText(double v)
{
    return zr::FormatTrimmed(v);
}

// Works on a scaled copy of the box whose longest side is 1, then scales the results back by b and
// shifts them by the box minimum. A box of 1000 x 500 x 200 becomes 1 x 0.5 x 0.2. Colours,
// normals and polygons are filled in step, so one index means the same plane in all three, but it
// is not an index into planes, since a plane that misses the box is left out.
CustomSliceSections ComputeCustomSliceSections(const D3DBox& box, const std::vector<CustomSliceParam>& planes,
                                               const CustomSliceParam& current)
{
    CustomSliceSections out;
    const double ex = box.maxX - box.minX, ey = box.maxY - box.minY, ez = box.maxZ - box.minZ;
    double b = std::max({ex, ey, ez});
    // A box without size: nothing to scale by.
    if (!(b > 0) || !std::isfinite(b))
        b = 1;
    const double g[3] = {ex / b, ey / b, ez / b};
    const double lo[3] = {box.minX, box.minY, box.minZ};
    constexpr double toRadians = std::numbers::pi / 180.0;

    // The cross of the current plane.
    {
        // Each unit point is tilted by the dip about Y and then turned by the strike about Z. With
        // strike 0 and dip 90, (-1,0,0) becomes (0,0,1) and (1,0,0) becomes (0,0,-1), while
        // (0,1,0) stays where it is. With strike 90 it turns to (1,0,0), which is clockwise seen
        // from above.
        const double s = current.strike * toRadians, d = current.dip * toRadians;
        const double unit[4][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
        for (int p = 0; p < 4; ++p) {
            const double x1 = unit[p][0] * std::cos(d) + unit[p][2] * std::sin(d);
            const double z1 = -unit[p][0] * std::sin(d) + unit[p][2] * std::cos(d);
            const double y = unit[p][1];
            double v[3] = {x1 * std::cos(s) + y * std::sin(s), -x1 * std::sin(s) + y * std::cos(s), z1};
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (length > 1e-4)
                for (double& c : v)
                    c /= length;
            // Each arm is b long, measured from the plane's own origin, so the cross can reach
            // beyond the box.
            out.cross[std::size_t(p)] = {v[0] * b + current.x, v[1] * b + current.y, v[2] * b + current.z};
        }
    }

    double corner[8][3];
    for (int c = 0; c < 8; ++c)
        for (int a = 0; a < 3; ++a)
            corner[c][a] = kCubeCorner[c][a] * g[a];

    const auto cut = [&](const CustomSliceParam& plane, std::uint32_t colour) {
        const double s = plane.strike * toRadians, d = plane.dip * toRadians;
        // This is (0,0,1) put through the same two rotations as the cross, so it is perpendicular
        // to both of its lines. Strike 0 and dip 90 give (1,0,0), a vertical plane running along
        // Y; dip 0 gives (0,0,1) whatever the strike.
        double n[3] = {std::sin(d) * std::cos(s), -std::sin(d) * std::sin(s), std::cos(d)};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 1e-4)
            for (double& c : n)
                c /= length;
        // The plane's origin is taken relative to the box minimum and divided by b to match the
        // scaled corners. That makes e[c] below the signed distance of corner c from the plane, in
        // units of b.
        const double constant =
            -(n[0] * (plane.x - lo[0]) + n[1] * (plane.y - lo[1]) + n[2] * (plane.z - lo[2])) / b;
        float e[8];
        int index = 0;
        for (int c = 0; c < 8; ++c) {
            e[c] = float(n[0] * corner[c][0] + n[1] * corner[c][1] + n[2] * corner[c][2] + constant);
            // A corner lying exactly on the plane counts as the negative side. The bit number is
            // the corner number, so the corner, edge and triangle tables must share one numbering.
            if (e[c] <= 0)
                index |= 1 << c;
        }
        const std::uint16_t edges = kCubeEdgeMask[index];
        // No edge is crossed when the corners all lie on one side. Returning before anything is
        // pushed keeps the three output vectors the same length.
        if (edges == 0)
            return;
        std::array<double, 3> vertex[12]{};
        for (int edge = 0; edge < 12; ++edge) {
            if (!(edges & (1 << edge)))
                continue;
            const int a = kCubeEdgeCorner[edge][0], w2 = kCubeEdgeCorner[edge][1];
            const double sum = std::fabs(e[a]) + std::fabs(e[w2]);
            // The crossing divides the edge in the ratio of the two distances: e of -0.25 at a and
            // 0.75 at w2 gives w = 0.25, a quarter of the way from a. The test on the sum keeps
            // 0/0 out.
            const double w = sum > 0 ? std::fabs(e[a]) / sum : 0.0;
            for (int axis = 0; axis < 3; ++axis)
                vertex[edge][std::size_t(axis)] =
                    (corner[a][axis] + w * (corner[w2][axis] - corner[a][axis])) * b + lo[axis];
        }
        std::vector<std::array<double, 3>> polygon;
        // A negative entry ends the table row. The entries are edge numbers, and each three in a
        // row make one triangle, so corners shared by triangles are repeated.
        for (int t = 0; t < 16 && kCubeTriangles[index][t] >= 0; ++t)
            polygon.push_back(vertex[kCubeTriangles[index][t]]);
        out.colors.push_back(colour);
        out.normals.push_back({n[0], n[1], n[2]});
        out.polygons.push_back(std::move(polygon));
    };
    for (const CustomSliceParam& plane : planes)
        cut(plane, 0x00FF00u);
    // Cut last, so that it is also drawn after the listed planes.
    cut(current, 0x0000FFu);
    return out;
}

} // namespace zr::scene3d::voxel

// Setting Planes, Current or the box alone leaves the old sections in place; they are replaced
// only here, from those three values together.
void CChart3DCustomPlane::ComputeSections()
{
    m_sections = zr::scene3d::voxel::ComputeCustomSliceSections(m_box, Planes, Current);
    Render();
}

void CChart3DCustomPlane::DrawExtra(const zr::scene3d::CVector3f& origin)
{
    // The origin is subtracted in double precision before OpenGL gets the vertex, so small
    // differences between large map coordinates are not lost.
    const double o[3] = {origin.x, origin.y, origin.z};
    glPushMatrix();
    glDepthMask(GL_TRUE);
    for (std::size_t p = 0; p < m_sections.polygons.size(); ++p) {
        const std::uint32_t c = m_sections.colors[p];
        // The low byte is red, as in a COLORREF: 0x0000FF gives (1,0,0) and 0x00FF00 gives
        // (0,1,0).
        glColor4f(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f, 0.5f);
        glNormal3d(m_sections.normals[p][0], m_sections.normals[p][1], m_sections.normals[p][2]);
        glBegin(GL_TRIANGLES);
        for (const auto& v : m_sections.polygons[p])
            glVertex3d(v[0] - o[0], v[1] - o[1], v[2] - o[2]);
        glEnd();
    }
    glColor4f(0.0f, 0.0f, 1.0f, 0.6f);
    glBegin(GL_LINES);
    // GL_LINES takes the points in pairs, so this relies on the order in which the cross was
    // filled.
    for (const auto& v : m_sections.cross)
        glVertex3d(v[0] - o[0], v[1] - o[1], v[2] - o[2]);
    glEnd();
    glPopMatrix();
}

// Builds the widgets and wires them; no data is shown until OnInitDialog.
CDlg3DCustomPlane::CDlg3DCustomPlane(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Custom Slice", "自定义切片"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\CustomSlice.htm"));

    m_list = new QTableWidget(0, 4, this);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), Tr("Origin Coordinate", "原点坐标"), Tr("Strike Azimuth", "走向方位角"), Tr("Inclination", "倾角")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    zr::scene3d::SetTableColumnWidths(*m_list, {40, 80, 80, 80});

    m_fiducial = zr::scene3d::Make3DEdit(this, Tr("The number of the current plane", "当前平面的编号"), 0);
    m_fiducial->setReadOnly(true);
    const char* axes[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        m_origin[a] = zr::scene3d::Make3DEdit(this, Tr("A point of the plane", "平面上的一点"), 0);
        m_slider[a] = new QSlider(Qt::Horizontal, this);
        m_slider[a]->setRange(0, kSliderSteps);
        // Set before the connect below. A valueChanged signal at this point would run
        // SlidersToOrigin while later boxes and the preview are still null.
        m_slider[a]->setValue(kSliderSteps / 2);
        connect(m_slider[a], &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
        connect(m_origin[a], &QLineEdit::editingFinished, this, [this] { OnOriginKillFocus(); });
        Q_UNUSED(axes);
    }
    m_strike = zr::scene3d::Make3DEdit(this, Tr("Degrees clockwise from north", "自北顺时针的度数"), 0);
    m_dip = zr::scene3d::Make3DEdit(this, Tr("Degrees from the horizontal", "与水平面的夹角"), 0);
    // textEdited comes only from typing, not from setText, so ShowPlane can fill the boxes without
    // a redraw for each one. Text that is not a number yet leaves the preview as it was.
    connect(m_strike, &QLineEdit::textEdited, this, [this] {
        if (ProcessTools::IsAllNumber(m_strike->text()))
            UpdatePreview();
    });
    connect(m_dip, &QLineEdit::textEdited, this, [this] {
        if (ProcessTools::IsAllNumber(m_dip->text()))
            UpdatePreview();
    });
    const auto arrows = [this](QLineEdit* edit, bool strike) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        // The up button adds 1 and the down button takes 1 away; delta is captured by value, so
        // each button keeps its own step.
        for (int delta : {1, -1}) {
            auto* button = new QToolButton(this);
            button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            connect(button, &QToolButton::clicked, this,
                    [this, delta, strike] { strike ? OnStrikeSpin(delta) : OnDipSpin(delta); });
            row->addWidget(button);
        }
        return row;
    };
    m_displayAll = new QCheckBox(Tr("Display All Slices", "显示全部切片"), this);
    connect(m_displayAll, &QCheckBox::clicked, this, [this] { OnRefreshPreview(); });

    auto* add = new QPushButton(Tr("Add", "添加"), this);
    auto* modify = new QPushButton(Tr("Modify", "修改"), this);
    auto* remove = new QPushButton(Tr("Delete", "删除"), this);
    zr::scene3d::voxel::DressListButtons(add, modify, remove);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnSliceListClick(row); });

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(300, 240);
    m_preview = new CChart3DCustomPlane(this);
    m_preview->PlaceOn(frame);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Tr("Fiducial", "编号"), this), 0, 0);
    grid->addWidget(m_fiducial, 0, 1);
    const QString names[3] = {Tr("Origin X", "原点 X"), Tr("Origin Y", "原点 Y"), Tr("Origin Z", "原点 Z")};
    for (int a = 0; a < 3; ++a) {
        grid->addWidget(new QLabel(names[a], this), a + 1, 0);
        grid->addWidget(m_origin[a], a + 1, 1);
        grid->addWidget(m_slider[a], a + 1, 2);
    }
    grid->addWidget(new QLabel(Tr("Strike Azimuth", "走向方位角"), this), 4, 0);
    grid->addLayout(arrows(m_strike, true), 4, 1);
    grid->addWidget(new QLabel(Tr("Dip", "倾角"), this), 5, 0);
    grid->addLayout(arrows(m_dip, false), 5, 1);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(add);
    editRow->addWidget(modify);
    editRow->addWidget(remove);
    editRow->addWidget(m_displayAll);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* apply = buttons->addButton(Tr("Apply", "应用"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(Tr("Close", "关闭"), QDialogButtonBox::AcceptRole);
    // Apply and Close end the dialog alike: OnAdd, OnModify and OnDelete change Slices at once, so
    // nothing is left to commit here.
    connect(apply, &QPushButton::clicked, this, [this] { accept(); });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });

    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(grid);
    left->addLayout(editRow);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(frame, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(buttons);
}

double CDlg3DCustomPlane::AxisMin(int axis) const
{
    return axis == 0 ? Box.minX : axis == 1 ? Box.minY : Box.minZ;
}

double CDlg3DCustomPlane::AxisMax(int axis) const
{
    return axis == 0 ? Box.maxX : axis == 1 ? Box.maxY : Box.maxZ;
}

void CDlg3DCustomPlane::OnInitDialog()
{
    for (QSlider* s : m_slider) {
        const QSignalBlocker quiet(s);
        s->setValue(kSliderSteps / 2);
    }
    m_preview->SetExtent(Box);
    m_preview->SetBox(Box);
    m_displayAll->setChecked(true);
    FillSliceList();
    if (!Slices.empty()) {
        m_list->selectRow(0);
        // selectRow does not emit cellClicked, so the handler is called by hand.
        OnSliceListClick(0);
    }
    m_strike->setText(QStringLiteral("0"));
    m_dip->setText(QStringLiteral("90"));
    // With an empty list the sliders still stand at the middle, which makes the centre of the box
    // the first origin: on an axis from 0 to 200, 200 * 500 / 1000 gives 100.
    SlidersToOrigin();
}

void CDlg3DCustomPlane::FillSliceList()
{
    using zr::scene3d::voxel::CustomSliceNumberText;
    // Rows are resized rather than cleared; setItem takes ownership of the new item and deletes
    // the one it replaces.
    m_list->setRowCount(int(Slices.size()));
    for (std::size_t i = 0; i < Slices.size(); ++i) {
        const CustomSliceParam& p = Slices[i];
        const QString texts[4] = {QString::number(i + 1),
                                  QStringLiteral("(%1,%2,%3)").arg(CustomSliceNumberText(p.x), CustomSliceNumberText(p.y),
                                                                    CustomSliceNumberText(p.z)),
                                  QString::asprintf("%g", p.strike), QString::asprintf("%g", p.dip)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(int(i), c, item);
        }
    }
    if (Current >= 0 && Current < m_list->rowCount())
        m_list->scrollToItem(m_list->item(Current, 0));
}

// Fills the boxes without redrawing, so the caller has to refresh the sliders and the preview, as
// OnSliceListClick does through OriginToSliders.
void CDlg3DCustomPlane::ShowPlane(const CustomSliceParam& p)
{
    using zr::scene3d::voxel::CustomSliceNumberText;
    m_origin[0]->setText(CustomSliceNumberText(p.x));
    m_origin[1]->setText(CustomSliceNumberText(p.y));
    m_origin[2]->setText(CustomSliceNumberText(p.z));
    m_strike->setText(CustomSliceNumberText(p.strike));
    m_dip->setText(CustomSliceNumberText(p.dip));
}

void CDlg3DCustomPlane::OnSliceListClick(int row)
{
    if (row < 0)
        return;
    Current = row;
    if (row < int(Slices.size())) {
        m_fiducial->setText(QString::number(row + 1));
        ShowPlane(Slices[std::size_t(row)]);
    }
    OriginToSliders();
}

// Rewrites all three origin boxes, whichever slider moved. On an axis from 200 to 700 a slider at
// 250 gives 200 + 500 * 250 / 1000 = 325. The product is a double before the division, so no
// fraction is lost.
void CDlg3DCustomPlane::SlidersToOrigin()
{
    for (int a = 0; a < 3; ++a) {
        const double m = AxisMin(a), big = AxisMax(a);
        m_origin[a]->setText(zr::scene3d::voxel::CustomSliceNumberText(m + (big - m) * m_slider[a]->value() / kSliderSteps));
    }
    UpdatePreview();
}

void CDlg3DCustomPlane::OnSliderMoved() { SlidersToOrigin(); }

// Moves the sliders to match the typed origin and leaves the text alone, so a box can hold a finer
// value than its slider. On an axis from 200 to 700, 325.2 works out at 250.4 and the slider goes
// to 250. A box that holds no number leaves its slider where it is.
void CDlg3DCustomPlane::OriginToSliders()
{
    bool any = false;
    for (int a = 0; a < 3; ++a) {
        const QString text = m_origin[a]->text();
        if (!ProcessTools::IsAllNumber(text))
            continue;
        any = true;
        const double v = text.trimmed().toDouble();
        const double m = AxisMin(a), big = AxisMax(a);
        // A flat axis has no position to divide out: the slider's start.
        double p = big > m ? (v - m) / (big - m) * kSliderSteps : 0.0;
        // An origin outside the box is allowed and puts the slider at its nearer end. The finite
        // test comes first because the result is converted to int.
        p = std::clamp(std::isfinite(p) ? std::trunc(p) : 0.0, 0.0, double(kSliderSteps));
        // Without the blocker setValue would run SlidersToOrigin, which would replace the typed
        // text with the slider's rounded value.
        const QSignalBlocker quiet(m_slider[a]);
        m_slider[a]->setValue(int(p));
    }
    if (any)
        UpdatePreview();
}

void CDlg3DCustomPlane::OnOriginKillFocus() { OriginToSliders(); }

void CDlg3DCustomPlane::OnRefreshPreview() { UpdatePreview(); }

// Steps by one degree without wrapping: 359 goes to 360, and a dip of 90 to 91. setText sends no
// textEdited, so the preview is refreshed by hand.
void CDlg3DCustomPlane::Spin(QLineEdit* edit, int delta)
{
    if (!ProcessTools::IsAllNumber(edit->text()))
        return;
    edit->setText(zr::scene3d::voxel::CustomSliceNumberText(edit->text().trimmed().toDouble() + delta));
    UpdatePreview();
}

void CDlg3DCustomPlane::OnStrikeSpin(int delta) { Spin(m_strike, delta); }

void CDlg3DCustomPlane::OnDipSpin(int delta) { Spin(m_dip, delta); }

bool CDlg3DCustomPlane::RegisterChecks()
{
    // This runs again on each preview, so the set is emptied first or the same boxes would pile up
    // in it.
    ClearCheckSet();
    const QString names[3] = {Tr("Origin X", "原点 X"), Tr("Origin Y", "原点 Y"), Tr("Origin Z", "原点 Z")};
    for (int a = 0; a < 3; ++a)
        AddCheckEditBox(m_origin[a], kReal, false, names[a]);
    AddCheckEditBox(m_strike, kReal, false, Tr("Strike Azimuth", "走向方位角"));
    AddCheckEditBox(m_dip, kReal, false, Tr("Dip", "倾角"));
    return true;
}

bool CDlg3DCustomPlane::ReadBoxes(CustomSliceParam& p) const
{
    // An empty box passes the check (not required) and counts as 0.
    const auto number = [](const QLineEdit* e) { return e->text().trimmed().toDouble(); };
    p.x = number(m_origin[0]);
    p.y = number(m_origin[1]);
    p.z = number(m_origin[2]);
    p.strike = number(m_strike);
    p.dip = number(m_dip);
    return true;
}

void CDlg3DCustomPlane::OnAdd()
{
    RegisterChecks();
    if (!CheckControlSet())
        return;
    CustomSliceParam p;
    ReadBoxes(p);
    p.kind = 0;
    Slices.push_back(p);
    Current = int(Slices.size()) - 1;
    m_fiducial->setText(QString::number(Slices.size()));
    FillSliceList();
    UpdatePreview();
}

void CDlg3DCustomPlane::OnModify()
{
    if (Current < 0 || Current >= int(Slices.size()))
        return;
    RegisterChecks();
    if (!CheckControlSet())
        return;
    CustomSliceParam& p = Slices[std::size_t(Current)];
    // The dialog has no box for kind, so the plane's own value is kept across the read.
    const std::int32_t kind = p.kind;
    ReadBoxes(p);
    p.kind = kind;
    m_fiducial->setText(QString::number(Current + 1));
    FillSliceList();
    UpdatePreview();
}

void CDlg3DCustomPlane::OnDelete()
{
    if (Current < 0 || Current >= int(Slices.size()))
        return;
    Slices.erase(Slices.begin() + Current);
    // The plane before the deleted one becomes current; deleting the first wraps to the last. With
    // three planes, deleting index 0 gives -1 and then 1. When the list is empty, size - 1 leaves
    // -1, meaning none.
    --Current;
    if (Current < 0)
        Current = int(Slices.size()) - 1;
    FillSliceList();
    UpdatePreview();
}

void CDlg3DCustomPlane::UpdatePreview()
{
    RegisterChecks();
    // A box that fails its check leaves the last picture standing, without a change to the
    // preview's planes.
    if (FirstFailedCheck())
        return;
    ReadBoxes(m_preview->Current);
    m_preview->Selected = Current;
    m_preview->Planes.clear();
    // With the box cleared, only the plane being edited is shown.
    if (m_displayAll->isChecked())
        m_preview->Planes = Slices;
    m_preview->ComputeSections();
}
