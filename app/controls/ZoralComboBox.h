#pragma once
// ZoralComboBox: a combo box of the lines of a database whose items carry a
// small corner marker: a black upper-left triangle for a line that is
// selected in the database, a magenta lower-right triangle for the current
// line, both for a selected current line. With an edit field (dialogs that
// let the user type a line name), the edit part (ZoralEdit) shows the marker
// of the line whose name is typed, so the user sees at once whether the name
// is taken and in which state that line is; a name no line has shows a
// highlight-coloured triangle.
//
// An item's marker code is its item data (Qt::UserRole): 1 selected line,
// 2 unselected line, 4 selected current line, 5 unselected current line,
// 0 an item without a line (drawn as an empty row).
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPolygon>

#include <vector>

class ZrDataBase;
class ZoralComboBox;

class ZoralEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ZoralEdit(ZoralComboBox* owner);
    int MarkerCode() const { return m_code; }
    void SetMarkerCode(int code);
    ZoralComboBox* Owner() const { return m_owner; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMargins();

    int m_code = 0;
    ZoralComboBox* m_owner;
};

class ZoralComboBox : public QComboBox {
    Q_OBJECT
public:
    // `withEdit`: a box the user can type a line name into; otherwise a
    // drop-down list.
    explicit ZoralComboBox(bool withEdit, QWidget* parent = nullptr);

    static constexpr int kSelected = 1;
    static constexpr int kUnselected = 2;
    static constexpr int kCurrent = 3; // added to one of the two above

    static int MarkerCodeOf(bool selected, bool current)
    {
        return (selected ? kSelected : kUnselected) + (current ? kCurrent : 0);
    }

    // Adds one item with its marker code.
    void AddItem(const QString& text, int code);
    // Fills the box with the database's lines in its display order (full
    // names), each with its marker. Returns the number of lines listed.
    int FillLines(ZrDataBase& db);

    // The edit part; null for a drop-down list.
    ZoralEdit* EditPart() const { return m_edit; }
    // The marker the box shows now: the edit part's in a box with an edit
    // field, else that of the chosen item (0 when none).
    int MarkerCode() const;

    struct Marker {
        QPolygon triangle;
        QColor color;
    };
    // The triangles an item of code `code` draws in `itemRect` (list rows and
    // the field of a drop-down list).
    static std::vector<Marker> ItemMarkers(const QRect& itemRect, int code);
    // The triangles the edit part draws in its client rectangle; codes
    // without a line marker draw the first triangle in `highlight`.
    static std::vector<Marker> EditMarkers(const QRect& clientRect, int code, const QColor& highlight);

    static QColor Magenta() { return QColor(255, 0, 153); }
    static QColor EditBlack() { return QColor(1, 1, 1); }
    static QColor ListBlack() { return QColor(1, 0, 0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onIndexChanged(int index);
    void onTextEdited(const QString& text);

    ZoralEdit* m_edit = nullptr;
};
