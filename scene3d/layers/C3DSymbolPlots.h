#pragma once
// Readings of a line database as small solids in a 3-D map: one sphere,
// cube, cylinder or cone at every sampled row of the selected lines, at the
// row's X, Y and the height of a chosen column, in one colour or in the
// class colour of a value column.
//
// Points are floats relative to the layer's anchor (the minimum corner of
// its extent, subtracted in double), so a survey at a northing of 3.5e6
// keeps its centimetres. All symbols are compiled into one display list,
// made again only when the points, colours or opacity change; a frame costs
// one call. The list places one compiled shape per symbol (its colour, its
// centre), so 20000 spheres take a few hundred kilobytes rather than six
// million stored vertices; the triangles it draws are those of
// SymbolPlotGeometry, which tests read headless.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;
class ZrDataBase;

namespace zr::scene3d {

// One symbol: its centre relative to the anchor and its colour value (0
// for a single colour; the height z for records older than 2.1.0).
struct SymbolPoint {
    float x = 0, y = 0, z = 0, value = 0;
    bool operator==(const SymbolPoint&) const = default;
};

// The shape of one symbol centred on the origin: a run of independent
// triangles, three doubles per vertex and per normal.
struct SymbolMesh {
    std::vector<double> vertices;
    std::vector<double> normals;
    int VertexCount() const { return int(vertices.size() / 3); }
};

// 0 sphere (300 vertices), 1 cube (36), 2 cylinder (120), 3 cone (60), 4
// point (drawn as the sphere). Every solid has the radius (half edge)
// size / 2. Other types give the sphere.
SymbolMesh MakeSymbolMesh(int symbolType, double size);

// The row step that keeps a plot below about 20000 symbols: 1 up to 19999
// rows in all, else rows / 10000.
std::int64_t SymbolDecimationStep(std::int64_t totalRows);

// The triangles of a range of symbols as they are drawn, in three parallel
// arrays: per vertex x y z (floats relative to the anchor), nx ny nz and
// r g b a.
struct SymbolPlotGeometry {
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<float> colors;
    int VertexCount() const { return int(vertices.size() / 3); }
};

class C3DSymbolPlots : public C3DLayer {
public:
    C3DSymbolPlots();
    // Deletes the display list inside a context scope of the scene.
    ~C3DSymbolPlots() override;

    // "3DSymbolPlots_2.1.0" after the layer base; 1.0.0 goes to
    // LoadOldVersion, 2.0.x points are three doubles coloured by their
    // height. Counts are checked against the bytes left and the class
    // breaks against the colours (one more, or none of either) before
    // anything is allocated or kept: a damaged record is refused
    // (C3DMapReadError naming the layer).
    bool Serialize(CArchive& ar) override;
    // Marks the list for compiling and compiles it when a context is
    // current; false only when GL gives no list name.
    bool Build() override;
    // Compiles first when the points, colours or opacity changed.
    void Draw(const D3Point& origin) override;
    // The points' box widened by SymbolSize each way, its heights mapped.
    D3DBox GetExtent() const override;
    bool LoadOldVersion(CArchive& ar, int version);

    // Fills the points, the extent, the colours and the class breaks from
    // the selected lines, one bulk read per column and line, then Build().
    // False, with the user told, when the database has no X or Y column or
    // the colour template cannot be read; the layer is then unchanged.
    bool BuildFromDatabase(ZrDataBase* db);
    // Why the last BuildFromDatabase failed (empty after success).
    QString LastError() const { return m_lastError; }

    // The single colour, or the class colour of a value: a value on an inner
    // break takes the lower class, values past the ends the end colours.
    // A variable-colour layer without classes (a template without colours)
    // draws in the single colour; NaN gives black.
    std::uint32_t GetValueColor(float value) const;

    // Points, anchor and the colour arrays as they would be compiled now, for
    // the symbols [first, first + count) (clamped).
    SymbolPlotGeometry Geometry(int first, int count) const;
    D3Point Anchor() const { return {Extent.minX, Extent.minY, Extent.minZ}; }
    const std::vector<SymbolPoint>& Points() const { return m_points; }
    void SetPoints(std::vector<SymbolPoint> points);
    // How many times the display list was compiled (tests).
    int CompileCount() const { return m_compiles; }

    std::int32_t ZChannel = 0;
    std::int32_t MaskChannel = 0; // 0 none, k: column k - 1
    std::int32_t SymbolType = 0;  // 0 sphere, 1 cube, 2 cylinder, 3 cone, 4 point
    float SymbolSize = 2.0f;      // world units along each axis
    double ClipMin = -1.0;        // both set (not -1) to clip heights
    double ClipMax = -1.0;
    std::int32_t ColorType = 0; // 0 single, 1 variable
    std::int32_t FixedColor = 0x141414;
    std::int32_t ColorChannel = 0;
    std::int32_t ColorMode = 0; // 0 linear, 1 histogram equalisation
    QString ColorTblPath;
    float BuiltOpacity = -1.0f;
    std::vector<double> Levels;
    std::vector<std::uint32_t> Colors;

private:
    void ReleaseGl();
    bool Compile();
    bool ReadBody(CArchive& ar, int version);

    std::vector<SymbolPoint> m_points;
    std::uint64_t m_generation = 1; // bumped when points or colours change
    std::uint64_t m_builtGeneration = 0;
    unsigned m_list = 0;
    int m_compiles = 0;
    QString m_lastError;
};

// The layer factory's entry for code 1.
void RegisterSymbolPlotLayer();

} // namespace zr::scene3d
