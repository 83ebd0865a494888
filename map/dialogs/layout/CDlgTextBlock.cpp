/*
 * Lets the user describe a block of text taken from a text file, checks the entries, hands the
 * block to the installed callback and then stores the values. SetSettingsFile has to run before
 * Initialize, which fills the controls from those settings. The file is held in two parts, a
 * folder and the text of the file field, and FilePath joins them for browsing, editing and
 * drawing. A block made from the dialog and one read from the settings file both pass through
 * BlockParamFromTexts, so the same texts give the same block either way.
 */
#include "map/dialogs/layout/CDlgTextBlock.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/layout/FaceFontList.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>
#include <utility>

using zr::mapdlg::Tr;

namespace zr::layout {

namespace {

// BlockParamFromTexts looks values up by these names, while Initialize and OnOK spell the same
// names as literals. A name changed in one place only makes a saved value read back as its
// default.
const QString kBlockKeyFullName = QStringLiteral("FileFullName");
const QString kBlockKeyFileName = QStringLiteral("FileName");
const QString kBlockKeyFont = QStringLiteral("Font");
const QString kBlockKeyHeight = QStringLiteral("Height");
const QString kBlockKeySpacing = QStringLiteral("LineSpacing");
const QString kBlockKeyJustification = QStringLiteral("Justification");
const QString kBlockKeyX = QStringLiteral("XLocation");
const QString kBlockKeyY = QStringLiteral("YLocation");

// Inclusive upper limit for text height and line spacing; the warning in OnOK and the tooltips
// spell the number out, so they have to change with it.
constexpr double kMaxBlockMillimetres = 10000.0;

} // namespace

// Works on texts alone, so the source can be an ini file or the values just typed. An unset
// `stored` is never called, and the fields then take their defaults.
items::TextBlockParam BlockParamFromTexts(const StoredText& stored, const QString& projectFolder)
{
    // The default stands in for a missing key only. A height key that is present but empty stays
    // "" and reads as 0, not as 2.5.
    const auto text = [&](const QString& key, const char* fallback) {
        const std::optional<QString> value = stored ? stored(key) : std::nullopt;
        return value ? *value : QString::fromLatin1(fallback);
    };
    items::TextBlockParam p;
    // A blank path is not resolved against the project folder, so "no file" stays an empty string
    // that callers can test for.
    const QString path = text(kBlockKeyFullName, "").trimmed();
    p.FileFullName = path.isEmpty() ? QString() : ProcessTools::GetAbsolutePathForProj(path, projectFolder);
    p.Font = text(kBlockKeyFont, "Arial");
    p.Height = zr::Atof(text(kBlockKeyHeight, "2.5"));
    p.LineSpacing = zr::Atof(text(kBlockKeySpacing, "2"));
    // A missing key gives "", which reads as 0: the first entry, Left, of the list filled in
    // Initialize.
    p.Justification = zr::Atoi(text(kBlockKeyJustification, ""));
    p.X = zr::Atof(text(kBlockKeyX, ""));
    p.Y = zr::Atof(text(kBlockKeyY, ""));
    return p;
}

} // namespace zr::layout

using zr::layout::kTextBlockSection;

// Builds and connects the controls but gives them no values; the justification list stays empty
// until Initialize. The widgets have the dialog as parent, so Qt deletes them with it.
CDlgTextBlock::CDlgTextBlock(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Text File", "文本文件"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\DrawTextOnMap.htm"));

    m_file = new QLineEdit(this);
    m_file->setMinimumWidth(260);
    m_file->setToolTip(Tr("The text file whose lines go on the map", "其各行绘制到地图上的文本文件"));
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(Tr("Choose the text file", "选择文本文件"));
    m_font = zr::layout::MakeFaceFontList(this);
    m_font->setToolTip(Tr("Font of the text", "文字的字体"));
    m_height = new QLineEdit(this);
    m_height->setToolTip(Tr("Height of the text, 0 to 10000 mm", "文字高度, 0 至 10000 mm"));
    m_spacing = new QLineEdit(this);
    m_spacing->setToolTip(Tr("Distance between two lines, 0 to 10000 mm", "两行之间的距离, 0 至 10000 mm"));
    m_justification = new QComboBox(this);
    m_justification->setToolTip(Tr("How the lines line up", "各行的对齐方式"));
    m_x = new QLineEdit(this);
    m_x->setToolTip(Tr("Page X of the block's upper left corner", "文本块左上角的图纸X坐标"));
    m_y = new QLineEdit(this);
    m_y->setToolTip(Tr("Page Y of the block's upper left corner", "文本块左上角的图纸Y坐标"));

    // The inner layouts are made without a parent; adding them to the form and to the outer layout
    // passes their ownership on.
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(Tr("Text File", "文本文件"), fileRow);
    form->addRow(Tr("Font", "字体"), m_font);
    form->addRow(Tr("Content Height(mm)", "内容高度(mm)"), m_height);
    form->addRow(Tr("Row Spacing(mm)", "行间距(mm)"), m_spacing);
    form->addRow(Tr("Text Position", "文本位置"), m_justification);
    form->addRow(Tr("X_Locate", "X坐标"), m_x);
    form->addRow(Tr("Y_Locate", "Y坐标"), m_y);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the text file's lines on the map", "将文本文件的各行绘制到地图上"));
    // Only the caption changes: the button stays the box's Ok button and keeps its accepting role.
    if (QPushButton* draw = buttons->button(QDialogButtonBox::Ok))
        draw->setText(Tr("Draw", "绘制"));
    // The action role neither accepts nor rejects, so Location and Edit leave the dialog open.
    m_location = buttons->addButton(Tr("Location", "定位"), QDialogButtonBox::ActionRole);
    m_location->setToolTip(Tr("Click the block's upper left corner on the map", "在地图上点击文本块的左上角"));
    m_edit = buttons->addButton(Tr("Edit", "编辑"), QDialogButtonBox::ActionRole);
    m_edit->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_edit->setToolTip(Tr("Open the text file in the text editor", "在文本编辑器中打开文本文件"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgTextBlock::~CDlgTextBlock() = default;

// The view is held in a QPointer, which turns null when the view is destroyed, so the dialog may
// outlive it.
void CDlgTextBlock::SetView(zr::CDlgMapView* view)
{
    m_view = view;
}

// Changes no control by itself: Initialize has to follow before the new settings show.
void CDlgTextBlock::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_iniPath = iniPath;
    m_projectFolder = projectFolder;
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kTextBlockSection, projectFolder);
}

// An empty path or a missing file leaves `file` unloaded, so no key is found and the result is
// made of defaults.
zr::items::TextBlockParam CDlgTextBlock::ReadBlockParams(const QString& iniPath, const QString& projectFolder)
{
    zr::ZrIniFile file;
    if (!iniPath.isEmpty() && QFileInfo(iniPath).isFile())
        file.Load(iniPath);
    return zr::layout::BlockParamFromTexts(
        [&file](const QString& key) -> std::optional<QString> {
            // Telling a missing key from an empty one matters here, because only nullopt brings in
            // the default.
            if (!file.HasKey(kTextBlockSection, key))
                return std::nullopt;
            return file.GetString(kTextBlockSection, key);
        },
        projectFolder);
}

// Puts the defaults in first and the stored values over them. It clears the list and the fields
// before filling them, so it can be called again.
void CDlgTextBlock::Initialize()
{
    m_justification->clear();
    m_justification->addItems({Tr("Left", "左对齐"), Tr("Center", "居中"), Tr("Right", "右对齐")});
    m_justification->setCurrentIndex(0);
    m_height->setText(QStringLiteral("2.5"));
    m_spacing->setText(QStringLiteral("2"));
    m_x->clear();
    m_y->clear();
    m_file->clear();
    // m_folder is either empty or ends with '/', which FilePath relies on when it simply appends
    // the name.
    m_folder = m_projectFolder.isEmpty() ? QString() : zr::WithTrailingSlash(QDir::fromNativeSeparators(m_projectFolder));

    // Only the folder is taken from the stored full path; the name comes from its own key below. A
    // path that resolves to "D:/proj/text/a.txt" has its last slash at 12, so left(13) gives
    // "D:/proj/text/". Without a slash the project folder stays.
    const QString stored = m_settings.Text(QStringLiteral("FileFullName"));
    if (!stored.isEmpty()) {
        const QString path = ProcessTools::GetAbsolutePathForProj(stored, m_projectFolder);
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            m_folder = path.left(slash + 1);
    }
    m_settings.ApplyText(m_file, QStringLiteral("FileName"));
    const QString face = m_settings.Text(QStringLiteral("Font"));
    zr::layout::SelectFace(*m_font, face.isEmpty() ? QStringLiteral("Arial") : face);
    m_settings.ApplyText(m_height, QStringLiteral("Height"));
    m_settings.ApplyText(m_spacing, QStringLiteral("LineSpacing"));
    // Needs the list filled, since the range test uses its count. With three entries a stored 2
    // selects Right, while 3 or -1 clears the selection instead of being moved into range. An
    // empty value keeps Left.
    if (const QString just = m_settings.Text(QStringLiteral("Justification")); !just.isEmpty()) {
        const int index = zr::Atoi(just);
        m_justification->setCurrentIndex(index >= 0 && index < m_justification->count() ? index : -1);
    }
    m_settings.ApplyText(m_x, QStringLiteral("XLocation"));
    m_settings.ApplyText(m_y, QStringLiteral("YLocation"));
}

// Backslashes are accepted and turned into '/'. With the folder "D:/maps/", the name "notes.txt"
// gives "D:/maps/notes.txt", while an absolute name ignores the folder.
QString CDlgTextBlock::FilePath() const
{
    const QString name = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (name.isEmpty())
        return {};
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return m_folder + name;
}

void CDlgTextBlock::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(
        QStringLiteral("Open text file"), FilePath().isEmpty() ? m_folder : FilePath(),
        QStringLiteral("Text File (*.txt)"), this);
    // An empty answer means the picker was cancelled; folder and name stay as they were.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // Folder and name are replaced together, as FilePath would otherwise join the new name to the
    // old folder.
    m_folder = zr::WithTrailingSlash(QDir::fromNativeSeparators(info.absolutePath()));
    m_file->setText(info.fileName());
}

bool CDlgTextBlock::OnEdit()
{
    const QString path = FilePath();
    // Nothing to edit until a file is chosen.
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).isFile()) {
        // The message shows the name as typed, not the joined path that was looked up.
        zr::ZrMessageBox::Info(QStringLiteral("File %1 not found!").arg(m_file->text().trimmed()),
                               QStringLiteral("Tip!"), this);
        return false;
    }
    // The editor runs on its own; "Draw" reads the file as it is then.
    if (!CMainFrame::OpenUrlWithDesktop(QUrl::fromLocalFile(path))) {
        zr::ZrMessageBox::Info(QStringLiteral("There is no associated application!"), QStringLiteral("Tip!"), this);
        return false;
    }
    return true;
}

// The picked points come back through the callback, which captures `this`, so the dialog has to be
// alive when the pick ends.
bool CDlgTextBlock::OnLocation()
{
    const QString instruction = QStringLiteral("Please use the mouse to locate the upper left corner of the text box");
    return zr::mapdlg::StartPointPick(
        *this, m_view, m_frame, instruction,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) { OnPointPicked(points, view); });
}

// Without a usable point on the page both fields keep their old texts, so X and Y change only as a
// pair.
void CDlgTextBlock::OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DPoint at;
    if (!zr::mapdlg::FirstPointOnPage(points, view, at))
        return;
    // Fixed notation without an exponent: 12.5 is shown as "12.500000000000".
    m_x->setText(zr::Format("%0.12f", at.x));
    m_y->setText(zr::Format("%0.12f", at.y));
}

// Goes from the cheap checks to the lasting effects: field contents, ranges, the file's existence,
// placing the block, and only then the stored settings. Each failure returns false before the
// later steps run.
bool CDlgTextBlock::OnOK()
{
    // The check set is built anew on each attempt, so entries from an earlier one do not pile up.
    ClearCheckSet();
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    AddCheckEditBox(m_height, kReal, true);
    AddCheckEditBox(m_spacing, kReal, true);
    AddCheckComboBox(m_font, kInteger, true);
    AddCheckComboBox(m_justification, kInteger, true);
    AddCheckEditBox(m_x, kReal, true);
    AddCheckEditBox(m_y, kReal, true);
    if (!CheckControlSet())
        return false;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. 0 and 10000 pass, 10000.5 does not, and the first field that fails gets the focus.
    for (QLineEdit* edit : {m_height, m_spacing}) {
        const double value = zr::Atof(edit->text());
        if (!(value >= 0.0 && value <= zr::layout::kMaxBlockMillimetres)) {
            zr::ZrMessageBox::Warning(QStringLiteral("Please enter a number between 0 and 10000."),
                                      QStringLiteral("Tip!"), this);
            edit->setFocus();
            return false;
        }
    }
    const QString path = FilePath();
    if (!QFileInfo(path).isFile()) {
        zr::ZrMessageBox::Info(QStringLiteral("File %1 not found!").arg(m_file->text().trimmed()),
                               QStringLiteral("Tip!"), this);
        return false;
    }

    const QString fileName = QFileInfo(path).fileName();
    // These texts are the single source for both the block and the settings. "%g" keeps six
    // significant digits, so a height of 1234.5678 becomes "1234.57" in both. X and Y go in as
    // typed and keep their decimals.
    const std::vector<std::pair<QString, QString>> texts = {
        {QStringLiteral("FileFullName"), ProcessTools::GetRelativePathForProj(path, m_projectFolder)},
        {QStringLiteral("FileName"), fileName},
        {QStringLiteral("Font"), m_font->currentText()},
        {QStringLiteral("Height"), zr::Format("%g", zr::Atof(m_height->text()))},
        {QStringLiteral("LineSpacing"), zr::Format("%g", zr::Atof(m_spacing->text()))},
        {QStringLiteral("Justification"), zr::Format("%d", m_justification->currentIndex())},
        {QStringLiteral("XLocation"), m_x->text().trimmed()},
        {QStringLiteral("YLocation"), m_y->text().trimmed()},
    };
    zr::document::TextBlockInput input;
    input.layerName = fileName;
    // The block gets what "Insert Text" reads back from the settings.
    input.param = zr::layout::BlockParamFromTexts(
        [&texts](const QString& key) -> std::optional<QString> {
            // A name absent from the list would fall back to its default without notice, so each
            // key the block reads needs an entry above.
            for (const auto& [k, v] : texts)
                if (k == key)
                    return v;
            return std::nullopt;
        },
        m_projectFolder);
    // A file that cannot be read (the block tells why) changes nothing and
    // keeps the dialog open.
    if (m_place && !m_place(input))
        return false;
    // `input` is moved from here and must not be used afterwards; the settings below are written
    // from `texts`.
    m_result = std::move(input);
    for (const auto& [key, value] : texts)
        m_settings.SetText(key, value);
    m_settings.Write();
    return true;
}

// The dialog closes only when OnOK succeeds; after a refused entry it stays open with what was
// typed.
void CDlgTextBlock::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
