#pragma once
// Text at points: the value of a label column written at the X, Y, Z
// position of every valid row of the selected lines of a line database.
//
// Points are held in double. The label images come from the 3-D text cache
// and are packed, once per change of texts, colour or size, into a few
// atlas textures owned by the layer; a frame projects the anchors (in
// double) and draws every label as a quad of one atlas, one call per atlas
// page, so 10^4 labels cost a handful of binds instead of 10^4.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class CArchive;
class ZrDataBase;

namespace zr::scene3d {

// The labels packed into atlas pages (no GL needed): per label its page and
// texture rectangle, its size in pixels.
struct LabelAtlas {
    std::vector<QImage> pages;          // RGBA, rows bottom-up as uploaded
    struct Entry {
        int page = -1;                  // -1: nothing to draw (empty text)
        float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
        float width = 0, height = 0;    // drawn size in pixels
    };
    std::vector<Entry> entries;         // one per label
};
// Packs the images of `texts` in the face, pixel size and colour into pages
// of at most `pageSize` square pixels; equal texts share one image.
LabelAtlas BuildLabelAtlas(const std::vector<QString>& texts, const QString& face, int pixelSize,
                           std::uint32_t colorref, int pageSize);

class C3DXYZLabel : public C3DLayer {
public:
    C3DXYZLabel();
    // Deletes the atlas textures inside a context scope of the scene.
    ~C3DXYZLabel() override;

    // "3DXYZLabel_1.0.0" after the layer base. Counts are checked against
    // the bytes left and points against texts before anything is kept: a
    // damaged record is refused with a message naming the layer
    // (C3DMapReadError).
    bool Serialize(CArchive& ar) override;
    void Draw(const D3Point& origin) override;
    // Extent with z mapped by the vertical placement.
    D3DBox GetExtent() const override;

    // Rebuilds points, texts and extent from the selected lines of `db`, one
    // bulk read per column and line (text columns through their texts).
    // False for a null database or a cancelled progress: the layer then
    // keeps what it held.
    bool BuildFromDatabase(ZrDataBase* db);

    const std::vector<D3Point>& GetLabelPoints() const { return LabelPoints; }
    const std::vector<QString>& GetLabelTexts() const { return LabelTexts; }
    // Replaces the labels (paired by index; the shorter list decides) and
    // sets the extent to their box.
    void SetLabels(std::vector<D3Point> points, std::vector<QString> texts);

    // The text a numeric cell shows ("%lf": 12.5 is "12.500000").
    static QString ValueText(double value);
    // How many times the atlas was made (tests).
    int AtlasBuildCount() const { return m_atlasBuilds; }

    std::int32_t XChannel = 0, YChannel = 1, ZChannel = 2, LabelChannel = 3;
    std::int32_t LabelColor = 0;     // 0x00BBGGRR
    double LabelSize = 15.0;         // pixels
    std::int32_t ShieldColumn = -1;  // mask column; -1 none (not stored)

private:
    void ReleaseGl();
    void MakeAtlas(int pixels);

    std::vector<D3Point> LabelPoints;
    std::vector<QString> LabelTexts;

    struct AtlasState {
        std::uint64_t generation = 0;
        std::int32_t color = 0;
        int pixels = 0;
        bool operator==(const AtlasState&) const = default;
    };
    std::uint64_t m_generation = 1;
    AtlasState m_atlasState;
    std::vector<unsigned> m_textures;         // one per atlas page
    std::vector<LabelAtlas::Entry> m_entries; // one per label
    int m_atlasBuilds = 0;
};

} // namespace zr::scene3d
