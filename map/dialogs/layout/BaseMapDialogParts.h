#pragma once
// Pieces the base-map wizard's dialogs share: their push buttons with icon
// and tooltip, and the section their title-block texts live in.
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QWidget>

namespace zr::layout {

// The section of the project's map settings the title-block dialogs write
// and the placement reads.
inline const QString kMapLabelSection = QStringLiteral("MAP_LABEL");

// The longest text each title-block field takes.
inline constexpr int kTitleTextMaxChars = 30;

inline QPushButton* MakeLayoutButton(QWidget* parent, const QString& text, const QString& tip,
                                     QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoDefault(false);
    return b;
}

} // namespace zr::layout
