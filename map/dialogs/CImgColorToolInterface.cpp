/*
 * Lets the user try colour templates on a private copy of a grid image and changes the real image
 * only on confirmation. Each change in either combo box runs UpdatePreview(), which recolours the
 * copy and scales the result for the label. Confirming goes through accept() to Apply(), which
 * repeats the choice on the caller's image and undoes its settings if the template cannot be
 * opened. The index in the template combo is also the index into m_templates, so the two lists
 * must keep the same order.
 */
#include "map/dialogs/CImgColorToolInterface.h"

#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zr {

namespace {
// The longer side of the preview, in pixels.
constexpr int kColorToolPreviewSide = 240;
} // namespace

// The image is kept as a plain pointer and written to by Apply(), so it must outlive the dialog's
// use. It may be null: there is then no work copy, no preview, and Apply() returns false.
CImgColorToolInterface::CImgColorToolInterface(CmImage* image, const QString& projectDir,
                                               const QString& templateFolder, double aspect, QWidget* parent)
    : QDialog(parent)
    , m_image(image)
    , m_aspect(std::isfinite(aspect) && aspect > 0.0 ? aspect : 1.0)
    , m_folder(templateFolder)
{
    (void)projectDir;
    setWindowTitle(mapdlg::Tr("GRD Palette", "网格调色板"));
    const QFileInfoList files = QDir(templateFolder).entryInfoList({QStringLiteral("*.tbl"), QStringLiteral("*.TBL")},
                                                                    QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files)
        m_templates << f.absoluteFilePath();
    // Previews recolour this copy, so cancelling needs no undo on the caller's image.
    if (m_image)
        m_work = std::make_unique<CmImage>(*m_image);

    auto* form = new QFormLayout;
    m_templateBox = new QComboBox(this);
    for (const QString& t : m_templates)
        m_templateBox->addItem(QFileInfo(t).fileName());
    m_classBox = new QComboBox(this);
    m_classBox->addItem(mapdlg::Tr("Linear", "线性"));
    m_classBox->addItem(mapdlg::Tr("Equalized", "均衡"));
    form->addRow(mapdlg::Tr("Color template:", "颜色模板："), m_templateBox);
    form->addRow(mapdlg::Tr("Classes:", "分级："), m_classBox);
    m_previewLabel = new QLabel(this);
    m_previewLabel->setAlignment(Qt::AlignCenter);
    m_previewLabel->setMinimumSize(kColorToolPreviewSide, kColorToolPreviewSide);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_previewLabel, 1);
    layout->addWidget(buttons);

    // Start from the image's own template and classes.
    if (m_image) {
        // Compared by file name alone, so a template stored under another folder still matches its
        // namesake here. Without a match the combo stays on its first entry, which Qt selects when
        // an item is added to an empty box.
        const QString own = QFileInfo(m_image->GetColorTemplatePath()).fileName();
        for (int i = 0; i < m_templates.size(); ++i)
            if (QFileInfo(m_templates[i]).fileName().compare(own, Qt::CaseInsensitive) == 0)
                m_templateBox->setCurrentIndex(i);
        m_classBox->setCurrentIndex(m_image->m_nTransform == CmImage::kTransformEqualize ? 1 : 0);
    }
    // Connected only after the starting choices are set, so those do not trigger previews of their
    // own; the single call below draws the first one.
    connect(m_templateBox, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(m_classBox, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    UpdatePreview();
}

CImgColorToolInterface::~CImgColorToolInterface() = default;

// -1 when the folder held no templates, which is why UpdatePreview() and Apply() check the range
// before indexing.
int CImgColorToolInterface::CurrentTemplate() const { return m_templateBox->currentIndex(); }
// A real change of index emits currentIndexChanged and so refreshes the preview; setting the same
// index again does nothing.
void CImgColorToolInterface::SetCurrentTemplate(int index) { m_templateBox->setCurrentIndex(index); }
bool CImgColorToolInterface::Equalized() const { return m_classBox->currentIndex() == 1; }
void CImgColorToolInterface::SetEqualized(bool equalized) { m_classBox->setCurrentIndex(equalized ? 1 : 0); }

void CImgColorToolInterface::UpdatePreview()
{
    // Cleared first, so that a template that fails to open does not leave the previous picture or
    // message standing.
    m_preview = QImage();
    m_previewError.clear();
    const int index = CurrentTemplate();
    if (m_work && index >= 0 && index < m_templates.size()) {
        m_work->m_nTransform = Equalized() ? CmImage::kTransformEqualize : CmImage::kTransformLinear;
        m_work->SetColorTemplatePath(m_templates[index]);
        if (!m_work->OpenDefaultColorTemplate())
            m_previewError = m_work->GetLastError();
        const QImage& colored = m_work->ColoredImage();
        if (m_previewError.isEmpty() && !colored.isNull()) {
            // The longer side gets 240 pixels and the other follows the height / width ratio: 0.5
            // gives 240 by 120, 2.0 gives 120 by 240. The lower bound of 1 matters for very thin
            // grids, where 240 * 0.001 would round to 0 and scale to a null image.
            const int w = m_aspect <= 1.0 ? kColorToolPreviewSide
                                          : std::max(1, int(std::lround(kColorToolPreviewSide / m_aspect)));
            const int h = m_aspect <= 1.0 ? std::max(1, int(std::lround(kColorToolPreviewSide * m_aspect)))
                                          : kColorToolPreviewSide;
            m_preview = colored.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    if (m_previewLabel) {
        if (m_preview.isNull())
            m_previewLabel->setText(m_previewError);
        else
            m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));
    }
}

bool CImgColorToolInterface::Apply()
{
    const int index = CurrentTemplate();
    if (!m_image || index < 0 || index >= m_templates.size())
        return false;
    // Remembered because the transform and path have to be set before the template is opened, and
    // opening may fail; both are then put back.
    const int oldTransform = m_image->m_nTransform;
    const QString oldPath = m_image->GetColorTemplatePath();
    m_image->m_nTransform = Equalized() ? CmImage::kTransformEqualize : CmImage::kTransformLinear;
    m_image->SetColorTemplatePath(m_templates[index]);
    if (m_image->OpenDefaultColorTemplate())
        return true;
    m_image->m_nTransform = oldTransform;
    m_image->SetColorTemplatePath(oldPath);
    return false;
}

void CImgColorToolInterface::accept()
{
    // m_applied keeps the template from being applied twice when accept() is called again. If
    // applying fails, the dialog stays open after the warning, so the user can choose another
    // template or cancel.
    if (!m_applied && !(m_applied = Apply())) {
        ZrMessageBox::Show(m_previewError.isEmpty() ? mapdlg::Tr("Please choose a color template.", "请选择颜色模板。")
                                                    : m_previewError,
                           windowTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    QDialog::accept();
}

int CImgColorToolInterface::Show()
{
    // Reset so that the same dialog object can be shown again and apply a new choice.
    m_applied = false;
    if (ZrModalDialog::Run(*this) != QDialog::Accepted)
        return 0;
    // A runner that accepts without going through accept() still applies.
    if (!m_applied)
        m_applied = Apply();
    return m_applied ? 1 : 0;
}

} // namespace zr
