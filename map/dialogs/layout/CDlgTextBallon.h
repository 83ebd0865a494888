#pragma once
// "Draw Text on Map": a text balloon's text, geometry and style. The
// geometry may be typed or drawn on the map with three clicks: the point the
// arrow points at, the leader's end (one corner of the box), the opposite
// corner of the box. OK keeps the values in section "TEXT_BALLON" of the
// project's map settings, from which "Custom Text" builds the balloon.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/items/CTextBalloon.h"

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CMainFrame;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPainter;
class QPushButton;

namespace zr {
class CDlgMapView;
}
namespace zr::model {
class MapDrawContext;
}

namespace zr::layout {

inline const QString kTextBalloonSection = QStringLiteral("TEXT_BALLON");

// The stored text of a key; nothing when the key is not there.
using StoredText = std::function<std::optional<QString>(const QString& key)>;

// The balloon settings from their stored texts. A missing key reads its
// default ("Arial", 2.5 and 0.5 for the arrow's size and thickness, else 0
// or empty); numbers as the C library reads them, so a present but empty
// or non-numeric text is 0.
items::TextBalloonParam BalloonParamFromTexts(const StoredText& stored);
// The twelve keys and their texts: coordinates and sizes "%lf", the arrow's
// size and thickness "%g", the two choices "%d", the texts as they are.
std::vector<std::pair<QString, QString>> BalloonParamTexts(const items::TextBalloonParam& param);

} // namespace zr::layout

class CDlgTextBallon : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgTextBallon(QWidget* parent = nullptr);
    ~CDlgTextBallon() override;

    // The view the balloon is drawn on; may be null.
    void SetView(zr::CDlgMapView* view);
    // The main frame raised while the user draws.
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // Fills the lists and shows the stored settings.
    void Initialize();

    // The settings stored in section "TEXT_BALLON" of `iniPath`, defaults
    // for what is missing (all defaults without a file).
    static zr::items::TextBalloonParam ReadBalloonParams(const QString& iniPath);

    // "Location": hides the dialog and lets the user draw the balloon on the
    // view; Esc brings the dialog back unchanged. False when no view could
    // be found (the user was told and the dialog is shown again).
    bool OnLocation();
    // The view's mouse input while drawing, in client pixels.
    void OnDrawingMouse(QEvent::Type type, QPoint p, Qt::MouseButton button);
    // The shapes drawn so far, over the map.
    void PaintDrawing(QPainter& painter) const;
    // The three clicks' end: with exactly three points (client pixels of the
    // view `dc` converts) the dialog shows x and y from the first, the arrow
    // point from the second and the box extent to the third.
    void OnDrawn(const std::vector<QPoint>& clicks, const zr::model::MapDrawContext& dc);
    // Clicks taken so far in the drawing under way (0 to 3).
    int ClickCount() const { return m_clickCount; }

    bool OnOK();
    void accept() override;

    // What OK took: the settings as they were stored (read back the way
    // "Custom Text" reads them).
    const zr::items::TextBalloonParam& Result() const { return m_result; }

    QLineEdit* TextEdit() const { return m_text; }
    QLineEdit* ArrowXEdit() const { return m_arrowX; }
    QLineEdit* ArrowYEdit() const { return m_arrowY; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QFontComboBox* FontList() const { return m_font; }
    QComboBox* JustificationList() const { return m_justification; }
    QLineEdit* ArrowSizeEdit() const { return m_arrowSize; }
    QLineEdit* LineWeightEdit() const { return m_lineWeight; }
    QComboBox* ArrowTypeList() const { return m_arrowType; }
    QPushButton* LocationButton() const { return m_location; }

private:
    void ShowParam(const zr::items::TextBalloonParam& param);
    // The device rectangle the drawing's shapes cover (for repaints).
    QRect DrawingBounds() const;

    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    QString m_iniPath;
    zr::mapdlg::MapDialogSettings m_settings;
    zr::items::TextBalloonParam m_result;

    // The drawing under way: clicks so far, the anchor of the rubber shape
    // and the pointer's last place (client pixels).
    int m_clickCount = 0;
    std::vector<QPoint> m_clicks;
    QPoint m_anchor;
    QPoint m_last;

    QLineEdit* m_text = nullptr;
    QLineEdit* m_arrowX = nullptr;
    QLineEdit* m_arrowY = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QFontComboBox* m_font = nullptr;
    QComboBox* m_justification = nullptr;
    QLineEdit* m_arrowSize = nullptr;
    QLineEdit* m_lineWeight = nullptr;
    QComboBox* m_arrowType = nullptr;
    QPushButton* m_location = nullptr;
};
