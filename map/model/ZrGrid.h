#pragma once
// The map layer that shows a raster: a grid coloured through its colour
// template, or a picture, both held in one CmImage. The layer knows where the
// raster lies (its data extent, in the group's own coordinates), which part
// may show (an outline polygon and the group's mask), where its files are,
// and how to put the raster on a device at the page's zoom. Reading, colouring
// and resampling the raster belong to CmImage.
//
// Plan maps store no raster data: the archive keeps the paths (relative to
// the map file's folder, the colour template relative to the program folder)
// and the raster is loaded again from the grid path at every load. A grid
// file that cannot be loaded leaves an empty image, which draws nothing.
#include "CBaseGroup.h"
#include "MapDrawContext.h"

#include <QString>

#include <memory>
#include <vector>

class CmImage;

namespace zr::model {

class ZrGrid : public CBaseGroup {
public:
    // Written as "ZrGrid_1.2.0": the property path from 1.1.0, the outline
    // (and a program-folder-relative template path) from 1.2.0.
    static constexpr int kArchiveVersion = 10200;
    static constexpr int kArchiveVersionPropertyPath = 10100;
    // An outline of more points than this cannot come from a real layer.
    static constexpr int kMaxOutlinePoints = 1 << 24;

    // Type code 22, not editable, data coordinates, view "Data", no image.
    ZrGrid();
    ~ZrGrid() override;
    // The base part (CBaseGroup::Copy), a new image copied from other's, the
    // paths and the outline. Assigning a layer to itself does nothing.
    ZrGrid& operator=(const ZrGrid& other);

    // The layer takes the image (the old one is deleted). Always true.
    bool SetImage(std::unique_ptr<CmImage> image);
    CmImage* GetImage() const { return m_image.get(); }
    void SetGridPath(const QString& path) { m_gridPath = path; }
    QString GetGridPath() const { return m_gridPath; }
    // The layer's own field; the image keeps its template path itself.
    void SetColorTemplatePath(const QString& path) { m_colorTemplatePath = path; }
    QString GetColorTemplatePath() const { return m_colorTemplatePath; }
    // In the group's coordinates (map units for kind 32, page centimetres
    // for kind 16). A grid image is not drawn outside it; a picture ignores it.
    std::vector<D2DPoint>& Outline() { return m_outline; }
    const std::vector<D2DPoint>& Outline() const { return m_outline; }

    // The stored data extent: the raster's extent, never recomputed from
    // features. Written to out (when given) and out returned.
    D2DBox* GetDataExtent(D2DBox* out) override;
    D2DBox GetDataExtent() const { return m_dataExtent; }
    // Kind 32: the data extent (the page's map data rectangle when still
    // empty, kept from then on) through MapToPage; null without a draw
    // context on the owner. Kind 16: the data extent itself.
    D2DBox* GetMapExtent() override;
    // Device rectangle of an extent in the group's coordinates.
    ZrRect ExtentToDevice(const D2DBox& extent, const MapDrawContext& ctx) const;

    // Draws through DrawImage; the opacity argument is not used (a picture
    // takes the group's opacity as its transparency).
    bool DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int alpha) override;
    // Takes the page's data outline when a plan grid has none yet and sets a
    // picture's transparency: what the first drawing would otherwise write.
    void PrepareForDraw() override;
    // Puts the raster on the device: the visible part of the image rectangle,
    // clipped by the mask and, for a grid image, by the outline (a plan grid
    // with no outline takes the page's data outline at its first drawing).
    // A grid is drawn at its cell size; a picture keeps its aspect ratio,
    // sized by the tighter side. False without an image, else true.
    virtual bool DrawImage(QPainter* dc, MapDrawContext* ctx);
    // As DrawImage for the section grid: no mask, the outline alone clips a
    // grid, and both grids and pictures are stretched to the image rectangle.
    virtual bool DrawImageInOutline(QPainter* dc, MapDrawContext* ctx);

    // Resizes the data extent by the handle 0..7 (clockwise from the top
    // edge) with factor f; a grid image also scales its features
    // (CBaseGroup::ScaleByHandle), a picture only its extent.
    void ScaleByHandle(double factor, int handle);

    // The base record, then the layer's record (see the archive note above;
    // the section grid, type 32, adds the image's own archive). Throws
    // CArchiveException(badSchema) on a wrong tag, a too new version or a
    // damaged record, leaving the layer's own fields as they were.
    void Serialize(CArchive& ar) override;
    // Why the raster named by the last archive load could not be loaded, in
    // the current language; empty when it loaded (or no file was named).
    QString GetLoadError() const { return m_loadError; }

private:
    bool drawImage(QPainter* dc, MapDrawContext* ctx, bool inOutline);

    std::unique_ptr<CmImage> m_image;
    QString m_gridPath;
    QString m_colorTemplatePath;
    std::vector<D2DPoint> m_outline;
    QString m_loadError;
};

// Converts a data-coordinate grid layer's outline to page units when it is
// cloned onto a page (the group type registry's page converter for code 22).
void ConvertGridOutlineToPage(CBaseGroup& clone, const MapDrawContext& ctx);

} // namespace zr::model
