#pragma once
// Stratigraphic interfaces: named, coloured triangle lists with a normal at
// every vertex, read from the geological model's interface files
// (".zrface") and shown lit in the 3-D map.
//
// The interfaces are the layer's CPU arrays (tests, exports and the map file
// read them); Build compiles them into one display list with the colours and
// the opacity in it, relative to the minimum corner of the extent so that
// UTM coordinates keep their precision in floats. An opacity change or a
// layer built without GL compiles again at the next draw.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/StrataFaceFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

namespace zr::scene3d {

class C3DStrataSurface : public C3DLayer {
public:
    C3DStrataSurface();
    // Deletes the display list inside a context scope of the scene.
    ~C3DStrataSurface() override;

    // Replaces the interfaces with those of the file; on any failure the
    // layer keeps what it held.
    FaceFileRead ReadFaceFile(const QString& path);
    // Extent from every vertex (inverted when there is none), then Build.
    // Always true.
    bool CalcExtent();

    // "Zr3DStrataSurface_1.0.0" after the layer base. A newer version
    // returns false; the counts are checked against the bytes left.
    bool Serialize(CArchive& ar) override;
    // Compiles the display list when a context can be made current.
    // False only when GL was at hand and no list could be made.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    std::vector<StrataInterface> Interfaces;

    // The display list (0: none) and the opacity it was compiled with.
    unsigned DisplayList() const { return m_list; }
    float BuiltOpacity() const { return m_builtOpacity; }
    // Compilations so far (tests: an opacity change compiles once).
    int CompileCount() const { return m_compiles; }

private:
    bool Compile();
    void ReleaseGl();

    unsigned m_list = 0;
    float m_builtOpacity = -1.0f; // matches no opacity
    int m_compiles = 0;
};

// A layer of the interfaces given, named `name`, its extent set and built
// (the caller has the scene's context current when it wants the upload now).
std::unique_ptr<C3DStrataSurface> MakeStrataLayer(const QString& name, std::vector<StrataInterface> interfaces);
// The name of the layer of one interface when a file is loaded by layers:
// "<file base name>_<interface name>".
QString StrataLayerName(const QString& baseName, const QString& interfaceName);

// The layer factory's entry for code 21.
void RegisterStrataSurfaceLayer();

} // namespace zr::scene3d
