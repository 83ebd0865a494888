#pragma once
// A grid image or a picture. A grid image holds the grid values (CGrdData),
// the colour template that colours them, its class boundaries and the
// coloured image; a picture holds the picture read from its file.
//
// Colouring. The template's colours are the classes, lowest first; transform
// 0 spaces the class boundaries evenly between the grid's minimum and
// maximum, transform 2 follows histogram equalisation. Class i holds the
// values from boundary i up to boundary i + 1 (the top class includes the
// maximum); nulls are transparent. The grid is coloured once into an image of
// one pixel per node (row 0 northernmost) and re-coloured only when the
// colours, the transform or the values change.
//
// Drawing. The zoom factors are device pixels per grid cell (or picture
// pixel). CreateShowImage builds the display image of the visible part and
// keeps it until another part or zoom is asked for; TransparentDraw draws it.
// Draw does both for a painter whose clip is the visible area. Nodes are
// drawn as blocks, never blended, so a node's colour is exact at any zoom.
//
// Property files. SaveGridProperty writes the colours, range, transform,
// transparency and the coordinate-system texts to the property path;
// LoadImage and LoadGridProperty bring them back. A damaged property file is
// reported (GetLastError) and changes nothing.
//
// Grid tools (CmImageOps.cpp). Each builds a new grid image from a source:
// the result takes the source's colours, transform, template path and
// coordinate-system texts, and its values live in one buffer sized with
// checked arithmetic (a result above kMaxResultNodes nodes is refused).
// - CreateMaskImg keeps the nodes inside a rectangle of map coordinates
//   (bounds included); the result is just large enough to hold them.
// - CreateMaskImgFromPolygon keeps the nodes inside (kClipInside) or outside
//   (kClipOutside) a set of polygons. The polygons together form one region
//   under the even-odd rule, so a polygon lying inside another is a hole.
//   Rows are filled as scanlines: a node lies inside when x0 <= x < x1 for a
//   pair of consecutive edge crossings of its row, where an edge crosses the
//   row when ymin <= y < ymax. Nodes exactly on an edge therefore belong to
//   one side consistently (west and south edges in, east and north edges
//   out). The result covers the smallest node rectangle holding every kept
//   node; nodes not kept are null. Nothing kept gives a 0 x 0 grid. Rings
//   of fewer than 3 vertices enclose nothing; a vertex that is not a number
//   or lies beyond 1e15 is refused.
// - CreateImage makes this a grid image of a copy of `grid` with `colours`.
// - Expand adds null columns west and east and null rows north and south and
//   writes the result as a native grid (whole or not at all).
// - FillDummy gives every null node a value by inverse-distance weighting
//   (weights 1 / d^2 in map units) of the valid nodes found by a square ring
//   search around it: rings grow until one holds a valid node, then one more
//   ring is taken so nodes at nearly the same distance share the weight.
//   The search reaches kFillRadius rings at most; nodes farther from every
//   valid node are filled in later passes from the nodes filled before, so a
//   wide gap fills from its edges inward; each node is searched once, with
//   at most (2 kFillRadius + 1)^2 nodes looked at, and a pass sweeps the grid
//   once to find the nodes within reach. Valid nodes keep their values; a grid without a valid node
//   stays all null.
#include "libs/raster/CGrdData.h"
#include "libs/raster/ColorTemplate.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QDataStream;
struct Point2d;
class QPainter;
struct GridProperty;

struct CLRRGB {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const CLRRGB&) const = default;
};

// A rectangle clip: the output grid file (written by the caller, not by
// CreateMaskImg) and the rectangle in map coordinates (the bounds may come
// in either order).
struct MASKGRID {
    QString outputPath;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
};

class CmImage {
public:
    // Load progress: (count, index), called on the loading thread; return 0
    // to stop the load (it then fails), anything else to go on.
    using LoadProgress = std::function<int(int count, int index)>;

    // Transform values.
    static constexpr int kTransformLinear = 0;
    static constexpr int kTransformEqualize = 2;
    // What the cursor read-out gets where the grid has no value.
    static constexpr double kNoValue = 4294967295.0;

    CmImage();
    // Copies are deep: the copy keeps its grid, colours and paths when the
    // source goes (the values and images are shared until either changes).
    CmImage(const CmImage& other) = default;
    CmImage& operator=(const CmImage& other) = default;
    // Writes the property file when saving was switched on (SetSaveProperty)
    // and a property path is set; failures are ignored.
    ~CmImage();

    // Public display settings and coordinate system. The transform applies at
    // the next load or OpenDefaultColorTemplate.
    int m_nTransform = kTransformLinear;
    // 0 opaque .. 1 fully transparent; pictures only.
    double m_fTransparency = 0.0;
    QString m_strCoordName;
    QString m_strProjParam;
    QString m_strProjParam2;

    // Loading and colouring.
    void SetColorTemplatePath(const QString& path) { m_templatePath = path; }
    QString GetColorTemplatePath() const { return m_templatePath; }
    QString GetFilePath() const { return m_filePath; }
    // Reads a grid (any grid kind) or a picture (PNG, JPEG, BMP, TIFF) and
    // builds the coloured image. A grid takes its colours from the property
    // file when one is set and readable, else from the template. Non-zero on
    // success; on failure (also after a cancel) the image is left as it was,
    // except that a cancelled grid load leaves an empty image. `projection`
    // is kept as the image's projection text when not empty.
    int LoadImage(const QString& path, const LoadProgress& progress = {}, const QString& projection = {});
    int LoadImageA(const QString& path, const LoadProgress& progress = {}, const QString& projection = {})
    {
        return LoadImage(path, progress, projection);
    }
    // Asks a running load to stop.
    void SetCancel(int cancel);
    // Reads the template and re-colours the grid with it and the transform.
    // False (nothing changed, reason in GetLastError) when the template
    // cannot be read or holds no colours.
    bool OpenDefaultColorTemplate();
    // Makes this a grid image of `grid` (a grid built in memory, such as a
    // tool's result) and colours it with the current colours, or the
    // template's when there are none yet. The file path is left empty.
    void SetGrid(CGrdData grid);
    // Takes these colours as the template and re-colours.
    void SetColorTemplate(const std::vector<zr::ColorRef>& colours);

    // Shape and values.
    int IsGrdImg() const { return m_isGrid ? 1 : 0; }
    int GetRealWidth() const;
    int GetRealHeight() const;
    int GetWidth() const { return GetRealWidth(); }
    int GetHeight() const { return GetRealHeight(); }
    double GetXCellSize() const { return m_grid.GetXCellSize(); }
    double GetYCellSize() const { return m_grid.GetYCellSize(); }
    CGrdData& GetGrdData() { return m_grid; }
    const CGrdData& GetGrdData() const { return m_grid; }
    // The nearest node's value at a map point; kNoValue where there is none.
    double GetGrdZFromXY_Distance(double x, double y) const;

    // Colours and classes.
    int GetColorCount() const { return int(m_colours.size()); }
    // Consecutive byte triples red, green, blue.
    const unsigned char* GetClrTmpl() const { return m_templateBytes.empty() ? nullptr : m_templateBytes.data(); }
    // The class colours, one per class, lowest first: the same colours as
    // GetClrTmpl.
    std::vector<CLRRGB> GetColors() const;
    const std::vector<zr::ColorRef>& Colours() const { return m_colours; }
    // Boundaries of class i (lower, upper); both 0 for a class that does not exist.
    void GetGrdRangeForClrIndex(int index, double& lower, double& upper) const;
    const std::vector<double>& Levels() const { return m_levels; }
    // The coloured image, one pixel per node or the picture itself; null when
    // the image is empty.
    const QImage& ColoredImage() const { return m_colored; }

    // Property files.
    // The default property file of a grid: its folder + "imgasst" and the
    // path's separator + its name without extension + ".pro".
    static QString CreatePropertyFilePath(const QString& gridPath);
    void SetPropertyPath(const QString& path) { m_propertyPath = path; }
    QString GetPropertyPath() const { return m_propertyPath; }
    void SetSaveProperty(int save) { m_saveProperty = save != 0; }
    bool SaveGridProperty();
    bool LoadGridProperty();
    bool DeleteGridProperty();
    // Writes the grid as a native grid file.
    bool SaveGrdDataFile(const QString& path) const;

    // Grid tools; see the header comment. Non-zero on success; on failure the
    // new image is left as it was and the reason is in its GetLastError.
    static constexpr int kClipInside = 0;
    static constexpr int kClipOutside = 1;
    static constexpr qint64 kMaxResultNodes = qint64(1) << 27;
    static constexpr int kFillRadius = 8;
    static int CreateMaskImg(const CmImage* source, CmImage* result, const MASKGRID& mask);
    static int CreateMaskImgFromPolygon(const CmImage* source, CmImage* result,
                                        const std::vector<std::vector<Point2d>>& polygons, int clipMode);
    int CreateImage(const CGrdData& grid, const std::vector<CLRRGB>& colours, int width, int height);
    // `left`, `right` columns and `top`, `bottom` rows (none negative). The
    // image takes the expanded grid once the file is written. `differs` (1
    // when the output is not the input file) is kept for callers: the write
    // replaces the file whole, so writing over the input is safe either way.
    int Expand(int left, int right, int top, int bottom, const QString& outputPath, int differs);
    static int FillDummy(const CmImage* source, CmImage* result);

    // Display.
    void SetZoomFactor(float zx, float zy);
    // Builds the display image of the part that starts at node (sx, sy)
    // (column from the west, row from the north) and fills width x height
    // device pixels at the zoom factors. False (no display image) for an
    // empty image or an empty part.
    bool CreateShowImage(int sx, int sy, int width, int height, int flag = 1);
    // The display image; null when there is none.
    const QImage* GetShowImage() const { return m_show.isNull() ? nullptr : &m_show; }
    // Draws the display image into `target` (device coordinates) with the
    // transparency.
    void TransparentDraw(QPainter& painter, const QRectF& target) const;
    // Draws the whole image placed at `target` (device coordinates, the
    // image's full extent at the current zoom), building only the part the
    // painter's clip (or device) shows.
    void Draw(QPainter& painter, const QRectF& target);

    // The image's own archive: settings, paths and colours; the grid is read
    // again from its file when an archive is loaded.
    void Serialize(QDataStream& stream, bool storing);

    QString GetLastError() const { return m_lastError; }

private:
    void setError(const QString& english, const QString& chinese);
    void applyProperty(const GridProperty& property);
    void refreshTemplateBytes();
    void makeLevels();
    void colorGrid();
    void resetShow();
    // Makes this a grid image of `grid` with the look of `source`.
    void takeResult(const CmImage& source, CGrdData&& grid);

    CGrdData m_grid;
    bool m_isGrid = false;
    QString m_filePath;
    QString m_templatePath;
    QString m_propertyPath;
    bool m_saveProperty = false;
    bool m_cancel = false;
    CGrdData* m_loading = nullptr; // the grid being read by a running load
    std::vector<zr::ColorRef> m_colours;
    std::vector<unsigned char> m_templateBytes;
    std::vector<double> m_levels;
    QImage m_colored;
    float m_zoomX = 1.0f;
    float m_zoomY = 1.0f;
    QImage m_show;
    QRect m_showKey;      // sx, sy, width, height of m_show
    float m_showZoomX = 0.0f;
    float m_showZoomY = 0.0f;
    qint64 m_colorGeneration = 0;
    qint64 m_showGeneration = -1;
    QString m_lastError;
};
