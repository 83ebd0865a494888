#pragma once
// The strata legend above the model tree: the model's stratigraphic series,
// each with its strata as colour swatches and the series' type, under a
// header whose "Edit" link opens the series dialog. It is drawn once into an
// image of the client size and only copied on paint; it draws again when a
// model is set, when asked (after the series dialog) and on the first paint
// after a resize.
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QContextMenuEvent;
class QFont;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;

namespace zr::strata {
class ZrGeoModelBase;
struct StrataParam;
} // namespace zr::strata

namespace zr::geomodel {

// One run of consecutive strata of one series (names compared without
// regard to case).
struct GeoLegendGroup {
    QString series; // the series name of its first stratum
    int first = 0;  // index of its first stratum
    int count = 0;
    QString type;   // "(Onlap)", "(Erode)", "(Finite Fault)", "(Infinite Fault)" or empty
};
std::vector<GeoLegendGroup> GroupLegendStrata(const std::vector<strata::StrataParam>& strata);
// The type text a group shows, from its first stratum.
QString LegendTypeText(const strata::StrataParam& first);

class CGeoModelStrataLegend : public QWidget {
    Q_OBJECT
public:
    static constexpr float kRowHeight = 15.0f;
    static constexpr float kSwatchWidth = 70.0f;
    static constexpr int kCmdModifySeries = 1000;

    explicit CGeoModelStrataLegend(QWidget* parent = nullptr);
    ~CGeoModelStrataLegend() override;

    // The model shown (not owned; null: a white legend). Renders at once.
    void SetModel(strata::ZrGeoModelBase* model);
    strata::ZrGeoModelBase* GetModel() const { return m_model; }

    // Draws the legend into the image now (the client size, white) and
    // schedules a paint of it.
    void Render();
    // Whether a model's legend is drawn at the current size.
    bool IsRendered() const { return m_rendered; }
    const QImage& Image() const { return m_buffer; }
    // The size the legend needs (left and top 0); empty until a model drew.
    QRect Extent() const { return m_extent; }
    // The header's clickable text; empty until a model drew.
    QRect EditLink() const { return m_editLink; }
    // The groups of the last drawing.
    const std::vector<GeoLegendGroup>& Groups() const { return m_groups; }

    // What opens the series dialog (the pane sets it); empty: nothing.
    void SetSeriesCommand(std::function<void()> command) { m_seriesCommand = std::move(command); }
    // A left click at a client point: the series dialog when the point lies
    // on the link. True when it ran.
    bool ClickAt(const QPoint& point);
    // The context menu's one entry, and what choosing it does.
    void OnMenuCommand(int id);
    // Shows the context menu at a screen point.
    void ShowContextMenu(const QPoint& globalPos);

    // The legend's fonts: the system's sans font at 8 points (it carries
    // Chinese names as well); the header's underlined.
    static QFont TextFont();
    static QFont HeaderFont();

    // Draws text with its vertical centre at (x, y); `align` places it
    // horizontally (left: starts at x, centre: centred on x, right: ends at
    // x); an angle in degrees rotates it about that point.
    static void DrawTextAt(QPainter& painter, const QFont& font, double x, double y, const QString& text,
                           Qt::Alignment align, double angle = 0.0);

signals:
    // After every drawing with a model.
    void rendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RunSeriesCommand();
    // Draws the image alone; never asks for a paint (a paint calls it).
    void DrawImage();

    bool m_rendered = false;
    // The image is the finished picture for its size (a model's legend,
    // or the white one of no model).
    bool m_imageDone = false;
    QImage m_buffer;
    QRect m_editLink;
    QRect m_extent;
    strata::ZrGeoModelBase* m_model = nullptr;
    std::vector<GeoLegendGroup> m_groups;
    std::function<void()> m_seriesCommand;
};

} // namespace zr::geomodel
