/*
 * Converts between packed colour values and QColor, paints the chosen colour on a button, and runs
 * the colour chooser for the dialogs. Both chooser functions start from white when given no
 * colour, and they write the result only after a valid choice. They differ in what pure white
 * means: one takes it as it is, the other asks.
 */
#include "platform/ui/ZrColorButton.h"

#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace zr {

namespace {

QColor FromRef(std::uint32_t ref)
{
    // Red is in the lowest byte: 0x112233 gives red 0x33, green 0x22 and blue 0x11.
    return QColor(int(ref & 0xFFu), int((ref >> 8) & 0xFFu), int((ref >> 16) & 0xFFu));
}

std::uint32_t ToRef(const QColor& c)
{
    // The reverse of FromRef. Alpha is dropped, so the result never exceeds 0xFFFFFF and cannot be
    // mistaken for kNoColor.
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

} // namespace

ZrColorButton::ZrColorButton(QWidget* parent) : QPushButton(parent)
{
    setToolTip(IsEnglish() ? QStringLiteral("Choose the colour") : QStringLiteral("选择颜色"));
}

ZrColorButton::~ZrColorButton() = default;

void ZrColorButton::SetColor(std::uint32_t color)
{
    m_color = color;
    const bool none = color >= kNoColor;
    const QColor face = none ? QColor(Qt::white) : FromRef(color);
    setText(none ? (IsEnglish() ? QStringLiteral("No color") : QStringLiteral("无颜色")) : QString());
    // The face is a swatch over the whole button, so it shows in every style.
    QPalette p = palette();
    p.setColor(QPalette::Button, face);
    setPalette(p);
    QPixmap swatch(48, 14);
    swatch.fill(face);
    // An empty icon removes the swatch left by an earlier colour, so only the caption shows.
    setIcon(none ? QIcon() : QIcon(swatch));
    setIconSize(swatch.size());
    update();
}

bool PickColorWithClear(std::uint32_t initial, std::uint32_t& picked, QWidget* parent)
{
    const QColor start = initial >= kNoColor ? QColor(Qt::white) : FromRef(initial);
    QColor chosen;
    if (!ZrColorPicker::GetColor(start, chosen, parent) || !chosen.isValid())
        return false;
    const std::uint32_t ref = ToRef(chosen);
    // Only exact white is ambiguous; 0xFFFFFE, for example, is returned without a question.
    if (ref != 0xFFFFFFu) {
        picked = ref;
        return true;
    }
    // A script with no message answer queued gets Yes here, which keeps white.
    const bool white = ZrMessageBox::Show(IsEnglish() ? QStringLiteral("The color you choose is white(Yes) or clear(No)?")
                                                      : QStringLiteral("您选择的颜色是白色(是)还是无色(否)？"),
                                          QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::Question, parent)
                       == QMessageBox::Yes;
    picked = white ? 0xFFFFFFu : kNoColor;
    return true;
}

bool PickPlainColorRef(std::uint32_t initial, std::uint32_t& picked, QWidget* parent)
{
    const QColor start = initial >= kNoColor ? QColor(Qt::white) : FromRef(initial);
    QColor chosen;
    if (!ZrColorPicker::GetColor(start, chosen, parent) || !chosen.isValid())
        return false;
    picked = ToRef(chosen);
    return true;
}

} // namespace zr
