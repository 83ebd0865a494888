#include "database/tools/calc/ZrFormulaBox.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"

#include <algorithm>

namespace zrcalc {

void SetUpFormulaBox(QPlainTextEdit* box)
{
    if (!box)
        return;
    box->setReadOnly(true);
    // Read-only hides the caret; keyboard selection brings it back, so the
    // insertion point can be seen and moved.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setUndoRedoEnabled(true);
}

void InsertFormulaText(QPlainTextEdit* box, const QString& text, int caretBack)
{
    if (!box)
        return;
    QTextCursor cursor = box->textCursor();
    // One edit block: one undo step takes the whole insertion back, the
    // replaced selection included.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    const int back = std::clamp(caretBack, 0, static_cast<int>(text.size()));
    if (back > 0)
        cursor.setPosition(cursor.position() - back);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->setFocus(Qt::OtherFocusReason);
}

FormulaPage::FormulaPage(QWidget* parent) : QWidget(parent)
{
    // The pages are drawn on white, their labels included.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

QPushButton* FormulaPage::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QPushButton* FormulaPage::MakeButton(const FormulaPiece& piece)
{
    auto* button = new QPushButton(QString::fromUtf8(piece.label), this);
    button->setToolTip(zr::Lang(piece.tipEnglish, piece.tipChinese));
    button->setAutoDefault(false);
    // A click leaves the focus in the formula box (the keyboard still reaches
    // the button with Tab).
    button->setFocusPolicy(Qt::TabFocus);
    CZoralDialogEx::SetControlId(button, piece.id);
    const int id = piece.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    m_buttons[piece.id] = button;
    return button;
}

void FormulaPage::Insert(const FormulaPiece& piece)
{
    InsertFormulaText(m_box, QString::fromUtf8(piece.text), piece.caretBack);
}

} // namespace zrcalc
