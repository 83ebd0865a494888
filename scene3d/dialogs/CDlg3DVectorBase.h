#pragma once
// What the two vector layer dialogs share: a batch of section polygon (or
// polyline) files read into bodies, the bodies' sections listed and
// reordered per group, a colour per body, a preview with labels, and the
// vector body (or surface) layer made or rebuilt on OK. The body dialog
// (CDlg3DVectorBody) and the surface dialog (CDlg3DVectorPlane) differ in
// texts, control numbers, the file kind and the layer they build.
//
// A new layer is built apart from the scene and replaces a layer of its
// name only once built; an edited layer takes the new geometry only once it
// is built. Every handler is public so tests drive the dialog without
// exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/vector/VectorRecords.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace zr {
class ZrColorButton;
}
namespace zr::scene3d {
class C3DVectorBody;
class CChart3DPreview;
class Zr3DBase;
} // namespace zr::scene3d

// What differs between the body and the surface dialog.
struct Vector3DDialogKind {
    bool polygons = true;
    const char* captionEn;
    const char* captionZh;
    const char* helpTopic;
    const char* fileLabelEn;
    const char* fileLabelZh;
    const char* layerPrefix; // "Vector Body_" / "Vector Surface_"
    int fileEditId;
    int groupComboId;
    int colorButtonId;
    int listId;
};

class CDlg3DVectorBase : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kBrowse = 1511;
    static constexpr int kInterpolate = 2648;
    static constexpr int kSmooth = 1368;
    static constexpr int kUp = 2650, kDown = 2651, kDelete = 2267;
    static constexpr int kPreviewButton = 2278;
    static constexpr int kPreviewArea = 2547;

    CDlg3DVectorBase(const Vector3DDialogKind& kind, QWidget* parent);
    ~CDlg3DVectorBase() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit (of the dialog's kind); null for a new layer.
    void SetLayer(zr::scene3d::C3DVectorBody* layer) { m_layer = layer; }

    void OnInitDialog();
    // Asks for files and reads them (nothing changes when cancelled).
    void OnBrowse();
    // Reads `paths` as one batch: the bodies are replaced, each path read
    // once, the sections sorted; the messages of files that fail are shown.
    void ReadFiles(const QStringList& paths);
    void OnGroupChanged(int index);
    void OnClickRow(int row);
    void OnColor();
    void OnUp();
    void OnDown();
    void OnDelete();
    void OnPreview();
    // Builds and puts the layer in (or rebuilds the edited one); true when
    // the dialog closed with OK.
    bool OnOK();

    // The name a new layer takes from the file edit's text: the prefix and
    // the first file name before its last "." ("A.sply|B.sply" gives
    // "Vector Body_A"; a name without "." gives the prefix alone).
    static QString LayerNameFor(const QString& prefix, const QString& fileText);

    const std::vector<zr::scene3d::VectorBody>& Bodies() const { return m_bodies; }
    int CurrentGroup() const { return m_group; }
    int CurrentRow() const { return m_row; }
    QString FileText() const;
    // The layer the last successful OK put in or rebuilt.
    zr::scene3d::C3DVectorBody* ResultLayer() const { return m_result; }
    zr::scene3d::C3DVectorBody* PreviewLayer() const;
    zr::scene3d::CChart3DPreview* Preview() const { return m_preview; }

    QLineEdit* m_fileEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_interpolate = nullptr;
    QLabel* m_smoothLabel = nullptr;
    QComboBox* m_smooth = nullptr;
    QComboBox* m_groupCombo = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_previewButton = nullptr;

protected:
    // A new, empty layer of the dialog's kind.
    virtual std::unique_ptr<zr::scene3d::C3DVectorBody> MakeLayer() const = 0;
    // Builds the layer's geometry from its bodies and flags (the context is
    // current); false when it could not be built.
    virtual bool BuildLayer(zr::scene3d::C3DVectorBody& layer);

private:
    void RefillGroups();
    void FillList();
    void MarkRow(int row, bool current);
    void SetFlagsFromCombos(zr::scene3d::C3DVectorBody& layer) const;
    bool ValidRow() const;
    bool Fail(bool wasVisible);

    Vector3DDialogKind m_kind;
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::C3DVectorBody* m_layer = nullptr;
    zr::scene3d::C3DVectorBody* m_result = nullptr;
    std::vector<zr::scene3d::VectorBody> m_bodies;
    int m_group = -1;
    int m_row = -1;
    QString m_startFolder;
    zr::scene3d::CChart3DPreview* m_preview = nullptr;
};
