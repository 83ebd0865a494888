#pragma once
// The 3-D map file body (".zr3d"): the tag "Zoral3D_2.1.1", the view's
// camera values, its display settings and the scene. The document reads the
// file before its view exists, so the reader parks the camera and display
// values in one program-wide record (LoadedViewState) that the opening code
// applies to the new view. GL-free.
#include <QString>

#include <cstdint>
#include <memory>

class CArchive;

namespace zr::scene3d {

class Zr3DBase;

struct C3DDisplaySettings {
    QString XTitle = QStringLiteral("X"), YTitle = QStringLiteral("Y"), ZTitle = QStringLiteral("Z");
    bool CustomLabels = false;
    double XLabelStart = 0, YLabelStart = 0, ZLabelStart = 0;
    double XLabelInterval = 0, YLabelInterval = 0, ZLabelInterval = 0;
    bool LockMaxRange = false;
    double AxisLabelSize = 15.0, ExpansionRange = 10.0;
    std::int32_t LabelDecimals = 0;
    std::uint32_t AxisColor = 0x000000, BackgroundColor = 0xFFFFFF; // COLORREF
    bool ShowBorder = true, ShowAxis = true, ShowNavigationCursor = true;

    bool operator==(const C3DDisplaySettings&) const = default;
};

struct C3DCameraValues {
    float Inclination = 30, Declination = 30, XScale = 1, YScale = 1, ZScale = 1, Light = 0.8f;

    bool operator==(const C3DCameraValues&) const = default;
};

struct C3DViewState {
    C3DCameraValues camera;
    C3DDisplaySettings display;

    bool operator==(const C3DViewState&) const = default;
};

// The program-wide record the reader fills: the fields a file's version
// carries are overwritten, the others keep what the record held.
C3DViewState& LoadedViewState();

// The newest version written and read: 2.1.1.
inline constexpr int k3DMapFileVersion = 20101;

// Reads a whole file body. Throws CArchiveException: bad schema for a
// foreign tag or a newer version (C3DMapReadError for a layer kind this
// version cannot read), end of file for a short file. Fills `state` only
// after everything was read (a throw leaves it as it was); the scene's
// ReadShortfall tells when a layer's own reader stopped the reading early.
std::unique_ptr<Zr3DBase> Read3DMap(CArchive& ar, C3DViewState& state);
// Always version 2.1.1. Sorts the scene's layers by their draw order.
void Write3DMap(CArchive& ar, const C3DViewState& state, Zr3DBase& scene);

} // namespace zr::scene3d
