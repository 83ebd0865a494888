#pragma once
// "Text File": a block of text from a plain text file on the page. The
// dialog chooses the file (and can open it in the desktop's text editor),
// the font, text height, line spacing, justification and the block's upper
// left corner in page units, typed or picked on the map. "Draw" reads the
// file and places the block, then keeps the values in section "TEXT_BLOCK"
// of the project's map settings.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgTextBallon.h"
#include "map/items/CTextBlock.h"
#include "map/model/Geometry.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class CMainFrame;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
}

namespace zr::layout {

inline const QString kTextBlockSection = QStringLiteral("TEXT_BLOCK");

// The block settings from their stored texts: the file's path made absolute
// against `projectFolder` (the project's relative rule); a missing key reads
// its default ("Arial", height 2.5, line spacing 2, else 0 or empty), numbers
// as the C library reads them.
items::TextBlockParam BlockParamFromTexts(const StoredText& stored, const QString& projectFolder);

} // namespace zr::layout

class CDlgTextBlock : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgTextBlock(QWidget* parent = nullptr);
    ~CDlgTextBlock() override;

    // The view "Location" picks on; may be null.
    void SetView(zr::CDlgMapView* view);
    // The main frame raised while the user picks.
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // What "Draw" does with the block: true when it is on the page. A block
    // that could not be made (the user was told) keeps the dialog open.
    // Without it "Draw" only checks and keeps the values.
    using PlaceBlock = std::function<bool(const zr::document::TextBlockInput& input)>;
    void SetPlaceBlock(PlaceBlock place) { m_place = std::move(place); }

    // Fills the list and shows the stored settings.
    void Initialize();

    // The settings stored in section "TEXT_BLOCK" of `iniPath`, defaults for
    // what is missing, the file's path made absolute against `projectFolder`.
    static zr::items::TextBlockParam ReadBlockParams(const QString& iniPath, const QString& projectFolder);

    // The chosen file: the folder and the name in "Text File" (a name typed
    // with its own folder stands as it is); empty without a name.
    QString FilePath() const;
    // The folder a file is looked for in (ends with '/').
    QString Folder() const { return m_folder; }

    // "Browse": a file chosen becomes the folder and "Text File".
    void OnBrowse();
    // "Edit": the chosen file in the desktop's text editor, not waiting for
    // it. Nothing without a file; false when the file is missing or no
    // editor took it (the user was told).
    bool OnEdit();
    // "Location": a point pick of the block's upper left corner.
    bool OnLocation();
    // The pick's end: the first point, in map coordinates, as page
    // position with twelve decimals.
    void OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    bool OnOK();
    void accept() override;

    // What the last successful "Draw" placed: the layer is named after the file.
    const zr::document::TextBlockInput& Result() const { return m_result; }

    QLineEdit* FileEdit() const { return m_file; }
    QFontComboBox* FontList() const { return m_font; }
    QLineEdit* HeightEdit() const { return m_height; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QComboBox* JustificationList() const { return m_justification; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* LocationButton() const { return m_location; }

private:
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    QString m_iniPath;
    QString m_projectFolder;
    zr::mapdlg::MapDialogSettings m_settings;
    PlaceBlock m_place;
    zr::document::TextBlockInput m_result;
    QString m_folder;

    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QFontComboBox* m_font = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_spacing = nullptr;
    QComboBox* m_justification = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_location = nullptr;
};
