#pragma once
// The formula box of the Database Calculator: a read-only text box whose
// text only the dialog's buttons, its column list and a few keys write. The
// caret stays visible and movable so the user can choose where the next
// piece goes.
#include <QString>
#include <QWidget>

#include <QPointer>

#include <map>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zrcalc {

// Makes `box` the read-only formula box: the caret is shown and moves with
// the mouse and the arrow keys, typing changes nothing.
void SetUpFormulaBox(QPlainTextEdit* box);

// Replaces the selection of `box` by `text` (or inserts it at the caret) as
// one undoable edit, then puts the caret `caretBack` characters before the
// end of the inserted text (clamped to the text) and gives the box the focus.
void InsertFormulaText(QPlainTextEdit* box, const QString& text, int caretBack = 0);

// One button of a calculator page: what it shows, what it inserts, where the
// caret goes and its tip (English and Chinese).
struct FormulaPiece {
    int id;
    const char* label;
    const char* text;
    int caretBack;
    const char* tipEnglish;
    const char* tipChinese;
};

// The base of the calculator's tab pages: a white page of buttons that write
// into the dialog's formula box. A button's tip shows after a short rest of
// the mouse (kTipDelayMs), sooner than the desktop's usual tips: the tips say
// what each symbol does.
class FormulaPage : public QWidget {
public:
    explicit FormulaPage(QWidget* parent = nullptr);

    void SetFormulaBox(QPlainTextEdit* box) { m_box = box; }
    QPlainTextEdit* FormulaBox() const { return m_box; }
    // The button with control id `id`, or null.
    QPushButton* Button(int id) const;

    // Inserts the piece of button `id`; false (nothing inserted) for an id
    // that is not one of the page's buttons.
    virtual bool OnButton(int id) = 0;

    static constexpr int kTipDelayMs = 150;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A button for `piece`, wired to OnButton, with the piece's tip.
    QPushButton* MakeButton(const FormulaPiece& piece);
    // Inserts `piece` into the formula box.
    void Insert(const FormulaPiece& piece);

private:
    QPlainTextEdit* m_box = nullptr;
    std::map<int, QPushButton*> m_buttons;
    QTimer* m_tipTimer = nullptr;
    QPointer<QPushButton> m_tipButton;
};

} // namespace zrcalc
