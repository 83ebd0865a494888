/*
 * Reads and writes the body of a 3-D map file as one sequence: version tag, camera, display
 * settings, scene. The reader picks the display layout by the version in the tag, while the writer
 * knows only the newest layout. The archive holds no field names, so ReadDisplay and WriteDisplay
 * must change together and in the same order.
 */
#include "scene3d/core/C3DMapFile.h"

#include "platform/archive/CArchive.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"

#include <cstdint>

namespace zr::scene3d {

namespace {

// Display settings before 2.1.0: colours and flags as ints, then the titles.
void ReadOldDisplay(CArchive& ar, C3DDisplaySettings& d)
{
    // All five integers must be read, the unused one too, or the titles would be read from the
    // wrong position.
    std::int32_t axisColor = 0, borderAndAxis = 0, unused = 0, background = 0, cursor = 0;
    ar >> axisColor >> borderAndAxis >> unused >> background >> cursor;
    ar >> d.XTitle >> d.YTitle >> d.ZTitle;
    d.AxisColor = static_cast<std::uint32_t>(axisColor);
    // The old layout has one flag for both, so any non-zero value turns on border and axis
    // together.
    d.ShowBorder = d.ShowAxis = borderAndAxis != 0;
    d.BackgroundColor = static_cast<std::uint32_t>(background);
    d.ShowNavigationCursor = cursor != 0;
}

// 2.1.0 and later; LockMaxRange and ExpansionRange from 2.1.1 on, stored
// before AxisLabelSize.
void ReadDisplay(CArchive& ar, C3DDisplaySettings& d, int version)
{
    ar >> d.XTitle >> d.YTitle >> d.ZTitle >> d.CustomLabels;
    ar >> d.XLabelStart >> d.YLabelStart >> d.ZLabelStart >> d.XLabelInterval >> d.YLabelInterval >> d.ZLabelInterval;
    // 20100 is 2.1.0, which lacks these two fields; 20101 has them.
    if (version > 20100)
        ar >> d.LockMaxRange >> d.ExpansionRange;
    ar >> d.AxisLabelSize >> d.LabelDecimals >> d.AxisColor >> d.BackgroundColor;
    ar >> d.ShowBorder >> d.ShowAxis >> d.ShowNavigationCursor;
}

void WriteDisplay(CArchive& ar, const C3DDisplaySettings& d)
{
    ar << d.XTitle << d.YTitle << d.ZTitle << d.CustomLabels;
    ar << d.XLabelStart << d.YLabelStart << d.ZLabelStart << d.XLabelInterval << d.YLabelInterval << d.ZLabelInterval;
    ar << d.LockMaxRange << d.ExpansionRange;
    ar << d.AxisLabelSize << d.LabelDecimals << d.AxisColor << d.BackgroundColor;
    ar << d.ShowBorder << d.ShowAxis << d.ShowNavigationCursor;
}

} // namespace

C3DViewState& LoadedViewState()
{
    // Created on the first call and shared by reference, so what one caller stores the next one
    // sees.
    static C3DViewState state;
    return state;
}

std::unique_ptr<Zr3DBase> Read3DMap(CArchive& ar, C3DViewState& state)
{
    const int version = Read3DRecordTag(ar, QStringLiteral("Zoral3D"), k3DMapFileVersion);
    // Read into a copy: the fields a version lacks keep the record's values,
    // and a failed read leaves the record untouched.
    C3DViewState read = state;
    C3DCameraValues& c = read.camera;
    ar >> c.Inclination >> c.Declination >> c.XScale >> c.YScale >> c.ZScale >> c.Light;
    if (version < 20100)
        ReadOldDisplay(ar, read.display);
    else
        ReadDisplay(ar, read.display, version);
    auto scene = std::make_unique<Zr3DBase>();
    scene->Serialize(ar);
    // Assigned only after the scene, the last part that can throw, has been read.
    state = read;
    return scene;
}

void Write3DMap(CArchive& ar, const C3DViewState& state, Zr3DBase& scene)
{
    const C3DCameraValues& c = state.camera;
    // The text must agree with k3DMapFileVersion: 2.1.1 reads back as 20101. A change of layout
    // needs both raised, and a new branch in the reader.
    ar << QStringLiteral("Zoral3D_2.1.1");
    ar << c.Inclination << c.Declination << c.XScale << c.YScale << c.ZScale << c.Light;
    WriteDisplay(ar, state.display);
    scene.Serialize(ar);
}

} // namespace zr::scene3d
