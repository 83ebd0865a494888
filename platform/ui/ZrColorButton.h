#pragma once
// The colour settings of the map, section and legend dialogs: a push button
// that shows the chosen colour (or "No color") on its face, and the colour
// chooser those buttons open. Colours are 0x00BBGGRR values; kNoColor and
// anything above it mean "no colour" (a clear fill or line).
#include <QPushButton>

#include <cstdint>

class QWidget;

namespace zr {

inline constexpr std::uint32_t kNoColor = 0x1000000;

// The button only shows a colour; the dialog that owns it keeps the value.
class ZrColorButton : public QPushButton {
public:
    explicit ZrColorButton(QWidget* parent = nullptr);
    ~ZrColorButton() override;
    // kNoColor or more: the caption "No color" on a white face; any other
    // value: that colour as the face, no caption.
    void SetColor(std::uint32_t color);
    std::uint32_t ShownColor() const { return m_color; }

private:
    std::uint32_t m_color = 0;
};

// Runs the colour chooser (the ZrColorPicker seam) on `initial`, no colour
// starting as white. A chosen pure white asks whether white or no colour is
// meant ("The color you choose is white(Yes) or clear(No)?"): Yes gives
// white, No kNoColor. False, `picked` untouched, when the user cancels.
bool PickColorWithClear(std::uint32_t initial, std::uint32_t& picked, QWidget* parent = nullptr);
// The colour chooser without the "no colour" question: no colour starts as
// white. False, `picked` untouched, when the user cancels.
bool PickPlainColorRef(std::uint32_t initial, std::uint32_t& picked, QWidget* parent = nullptr);

} // namespace zr
