#pragma once
// The colour tool of a grid layer: the user picks a colour template from the
// template folder and linear or equalised classes, and sees the grid in those
// colours at the layer's aspect ratio. On OK the image takes the template:
// its colours and class ranges are the new ones.
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class CmImage;
class QComboBox;
class QLabel;

namespace zr {

class CImgColorToolInterface : public QDialog {
    Q_OBJECT
public:
    // `aspect` is the layer's height / width (non-finite or not positive: 1).
    CImgColorToolInterface(CmImage* image, const QString& projectDir, const QString& templateFolder, double aspect,
                           QWidget* parent = nullptr);
    ~CImgColorToolInterface() override;

    // Runs the dialog; 1 when it was confirmed (the image then changed).
    int Show();

    // The ".tbl" files of the template folder, sorted by name.
    const QStringList& Templates() const { return m_templates; }
    int CurrentTemplate() const;
    void SetCurrentTemplate(int index);
    bool Equalized() const;
    void SetEqualized(bool equalized);
    // The preview of the current choice; width / height follows the aspect.
    const QImage& Preview() const { return m_preview; }
    // The message of a template that could not be used (empty when it could).
    QString PreviewError() const { return m_previewError; }
    // Gives the image the chosen template and classes; false (image as it
    // was) when the template cannot be read.
    bool Apply();

    void accept() override;

private:
    void UpdatePreview();

    CmImage* m_image;
    double m_aspect;
    QString m_folder;
    QStringList m_templates;
    std::unique_ptr<CmImage> m_work;
    QImage m_preview;
    QString m_previewError;
    QComboBox* m_templateBox = nullptr;
    QComboBox* m_classBox = nullptr;
    QLabel* m_previewLabel = nullptr;
    bool m_applied = false;
};

} // namespace zr
