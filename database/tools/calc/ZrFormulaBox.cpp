#include "database/tools/calc/ZrFormulaBox.h"

#include <QCursor>
#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>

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
    m_tipTimer = new QTimer(this);
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(kTipDelayMs);
    connect(m_tipTimer, &QTimer::timeout, this, [this] {
        if (m_tipButton && m_tipButton->underMouse())
            QToolTip::showText(QCursor::pos(), m_tipButton->toolTip(), m_tipButton);
    });
}

bool FormulaPage::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button) {
        switch (event->type()) {
        case QEvent::Enter:
            m_tipButton = button;
            m_tipTimer->start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
            m_tipTimer->stop();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    button->installEventFilter(this);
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
