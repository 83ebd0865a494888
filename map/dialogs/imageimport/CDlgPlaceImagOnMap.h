#pragma once
// "Image Import": the user chooses a picture and where it goes on the map:
// over the page rectangle ("Default Location"), over a rectangle picked with
// the mouse ("Specify Location"), over a rectangle typed in map coordinates
// ("Input Coordinate Point", its own small dialog), or where a registration
// file (".gcp") puts it ("Registration File"), after the picture has been
// rectified from the file's control points into a new north-up picture. On
// OK the caller places the picture with PlaceImageOnMap. The inputs are
// remembered in section "PlaceImagOnMap" of the project's map settings.
//
// The dialog hides itself while the user picks and waits while the typed
// rectangle is asked for, so it is opened with open(), never run with
// exec(); every handler is public and runs without a modal loop, so tests
// drive it with scripted answers.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/model/Geometry.h"

#include <QPointer>
#include <QString>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr

// "Input Coordinate Point": a rectangle typed in map coordinates.
class CDlgPlaceImagOnMap_Range : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "PlaceImagOnMap_Range";

    explicit CDlgPlaceImagOnMap_Range(QWidget* parent = nullptr);
    ~CDlgPlaceImagOnMap_Range() override;

    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // Fills the edits with the remembered texts.
    void Initialize();

    // Checks the four numbers, orders each pair and remembers the texts as
    // typed; false (the dialog stays open) when a value is refused.
    bool OnOK();
    void accept() override;

    // The range after OK, each pair in ascending order.
    double XMin() const { return m_xmin; }
    double XMax() const { return m_xmax; }
    double YMin() const { return m_ymin; }
    double YMax() const { return m_ymax; }

    QLineEdit* XMinEdit() const { return m_edits[0]; }
    QLineEdit* XMaxEdit() const { return m_edits[1]; }
    QLineEdit* YMinEdit() const { return m_edits[2]; }
    QLineEdit* YMaxEdit() const { return m_edits[3]; }

private:
    zr::mapdlg::MapDialogSettings m_settings;
    QLineEdit* m_edits[4] = {};
    double m_xmin = 0.0;
    double m_xmax = 0.0;
    double m_ymin = 0.0;
    double m_ymax = 0.0;
};

class CDlgPlaceImagOnMap : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "PlaceImagOnMap";

    enum Scheme {
        kDefaultLocation = 0,
        kSpecifyLocation = 1,
        kInputCoordinatePoint = 2,
        kRegistrationFile = 3,
    };

    explicit CDlgPlaceImagOnMap(QWidget* parent = nullptr);
    ~CDlgPlaceImagOnMap() override;

    // The map the picture goes on and the view the rectangles are picked on
    // and converted through.
    void SetMapDocument(zr::CMapDoc* doc) { m_doc = doc; }
    void SetView(zr::CDlgMapView* view);
    // The main frame raised while the user picks.
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    // The project's map settings; the project folder is where the pictures
    // and registration files are first looked for.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // The schemes, "Default Location", both folders at the project folder,
    // then the remembered inputs.
    void Initialize();
    // "Located Image" and its "Browse" only for "Registration File".
    void OnSchemeChange();
    void OnBrowseImage();
    void OnBrowseRegistration();

    // OK: checks the inputs and remembers them, then ends with OK or goes on
    // as the scheme asks (a pick, the typed rectangle, the rectification).
    // True when the dialog ended with OK or went on; false when it stays.
    bool OnOK();
    void accept() override;
    void done(int result) override;

    // The ends of the two rectangles: the corners picked (map coordinates,
    // click order) on `view`, and a range typed in map coordinates; each
    // becomes the page rectangle and the dialog ends with OK.
    void OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);
    bool OnRangeTyped(double xmin, double xmax, double ymin, double ymax);

    // Results, after OK. The image path is the rectified picture's for
    // "Registration File".
    QString ImagePath() const { return m_imagePath; }
    int SchemeIndex() const { return m_scheme; }
    // False when the picture goes over the page rectangle.
    bool HasRectangle() const { return m_hasRect; }
    // In page centimetres.
    const zr::model::D2DBox& Rectangle() const { return m_rect; }

    QString ImageFolder() const { return m_imageFolder; }
    QString RegistrationFolder() const { return m_gcpFolder; }
    QString RegistrationPath() const;

    QLineEdit* ImageEdit() const { return m_image; }
    QComboBox* SchemeCombo() const { return m_schemes; }
    QLineEdit* RegistrationEdit() const { return m_gcp; }
    QPushButton* BrowseImageButton() const { return m_browseImage; }
    QPushButton* BrowseRegistrationButton() const { return m_browseGcp; }
    // The "Input Coordinate Point" dialog while it is open; null otherwise.
    CDlgPlaceImagOnMap_Range* RangeDialog() const { return m_range; }

private:
    void ReadSettings();
    void WriteSettings();
    bool AskRange();
    bool Rectify();
    // The map rectangle through the view's page, as a page rectangle; false
    // without a view (the user is told).
    bool MapRangeToPage(double xmin, double xmax, double ymin, double ymax);
    void Finish();

    zr::CMapDoc* m_doc = nullptr;
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    QString m_iniPath;
    QString m_projectFolder;

    QString m_imageFolder;
    QString m_gcpFolder;
    QString m_imagePath;
    int m_scheme = kDefaultLocation;
    bool m_hasRect = false;
    zr::model::D2DBox m_rect;
    QPointer<CDlgPlaceImagOnMap_Range> m_range;

    QLineEdit* m_image = nullptr;
    QPushButton* m_browseImage = nullptr;
    QComboBox* m_schemes = nullptr;
    QLineEdit* m_gcp = nullptr;
    QPushButton* m_browseGcp = nullptr;
};
