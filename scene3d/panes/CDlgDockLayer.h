#pragma once
// The lower half of a 3-D window's "Layer Properties" dock: one layer's
// name, opacity ("Transparency", 100 = opaque) and vertical placement
// (offset, base, scale). A value takes effect when its box is left, the
// slider is released or Enter is pressed; a vertical value typed and not yet
// applied goes to the layer shown when it was typed, even when another layer
// is shown next. Every handler is public so tests drive it without events.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <functional>
#include <unordered_map>
#include <utility>

class QLineEdit;
class QSlider;
class QPushButton;

namespace zr::scene3d {

class C3DLayer;

class CDlgDockLayer : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kName = 1595;
    static constexpr int kSlider = 2471;
    static constexpr int kTransparency = 2472;
    static constexpr int kOffset = 2501;
    static constexpr int kBase = 2502;
    static constexpr int kScale = 1176;
    static constexpr int kHelp = 1946;

    explicit CDlgDockLayer(QWidget* parent = nullptr);
    ~CDlgDockLayer() override;

    // Called after a change of the shown layer that the map saves: the
    // window redraws and marks its map modified.
    void SetChangedHook(std::function<void()> hook) { m_changed = std::move(hook); }

    // Shows a layer (first applying pending vertical values to the layer
    // shown before), or clears the boxes for null (the slider stays).
    void ShowLayer(C3DLayer* layer);
    C3DLayer* ShownLayer() const { return m_layer; }

    void OnSliderReleased();
    void OnTransparencyLeft();
    void OnOffsetLeft();
    void OnBaseLeft();
    void OnScaleLeft();
    // Applies the three vertical boxes together; false (nothing written)
    // when one is refused.
    bool OnOK();

    // "%f" without trailing zeros or point: 1.5, 2, 0.
    static QString FormatValue(double value);

    QLineEdit* m_name = nullptr;
    QSlider* m_slider = nullptr;
    QLineEdit* m_transparency = nullptr;
    QLineEdit* m_offset = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_scale = nullptr;
    QPushButton* m_help = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sets a box's text and remembers it as the text an undo returns to.
    void SetBox(QLineEdit* box, const QString& text);
    void Undo(QLineEdit* box);
    void Accept(QLineEdit* box) { m_previous[box] = BoxText(box); }
    static QString BoxText(const QLineEdit* box);
    bool ScaleRefused(double scale);
    void Changed();

    C3DLayer* m_layer = nullptr;
    std::unordered_map<const QLineEdit*, QString> m_previous;
    std::function<void()> m_changed;
};

} // namespace zr::scene3d
