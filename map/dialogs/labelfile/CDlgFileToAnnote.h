#pragma once
// "Labeling Values by File": puts the rows of a comma-separated text file on
// the map as red circles with a label each (see LabelFileRead.h). "Browse"
// picks the file and reads its header into the three column lists, with
// X, Y and value columns proposed. OK reads the rows and adds them to the
// group named after the file on the first visible map window; a check that
// fails, a missing or unreadable file or no map window keeps the dialog
// open. Nothing is remembered between runs.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>
#include <QStringList>

#include <functional>

class CMainFrame;
class QComboBox;
class QLineEdit;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr
namespace zr::model {
class ZrBasemap;
}

class CDlgFileToAnnote : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgFileToAnnote(QWidget* parent = nullptr);

    // Where the labels go at OK. `found` false: no map window at all; null
    // `page`: a window without its view or document (nothing happens then).
    // `doc` and `view` may be null beside a page (tests).
    struct MapTarget {
        bool found = false;
        zr::CDlgMapView* view = nullptr;
        zr::CMapDoc* doc = nullptr;
        zr::model::ZrBasemap* page = nullptr;
    };
    using MapFinder = std::function<MapTarget()>;
    // The first visible map window of the frame, activated, is the target.
    void SetFrame(CMainFrame* frame);
    // Another way to find the target (a page alone in tests).
    void SetMapFinder(MapFinder finder) { m_findMap = std::move(finder); }

    // The label file's folder (initially the project folder); with a
    // trailing separator.
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder);
    QString FullPath() const;

    void OnBrowse();
    // Fills the three column lists from the header of `path` and proposes
    // the columns; false (lists unchanged, the user told) when the file is
    // missing or cannot be read.
    bool ReadHeader(const QString& path);
    // The comma split of the label file.
    static QStringList SplitFields(const QString& line);
    // OK: checks, reads the rows and labels the map; true when the dialog
    // may close.
    bool AddLabels();
    void accept() override;

    QLineEdit* FileEdit() const { return m_file; }
    QComboBox* XList() const { return m_x; }
    QComboBox* YList() const { return m_y; }
    QComboBox* ValueList() const { return m_value; }
    QLineEdit* TextSizeEdit() const { return m_size; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }

private:
    MapTarget FindMapTarget() const;

    CMainFrame* m_frame = nullptr;
    MapFinder m_findMap;
    QString m_folder;
    QLineEdit* m_file = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_value = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_decimals = nullptr;
};
