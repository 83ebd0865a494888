#pragma once
// Puts the contours of a section grid on a section page as the one contour
// layer of a view ("Section Contours"), for the two contour dialogs.
//
// The layer is built apart from the page first; only a successful build
// changes the page, inside one edit scope and one undo step:
//  - a contour layer of that name in the grid's view (or the layer the
//    property dialog edits) takes the new lines, labels, frame and settings,
//    its earlier state kept by an edit record;
//  - a layer of that name of another kind is replaced only after the user
//    agreed (its removal and the new layer are one undo step);
//  - otherwise a new layer goes first in the grid's view, its addition
//    recorded.
// A failed, cancelled or declined build leaves the page, its layers and its
// undo history exactly as they were, so a layer the user styled survives a
// failed rebuild.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

class CSectionContour;
class CSectionGrid;

// The name of the contour layer of a view.
QString SectionContoursName();

// What the contour dialogs give the layer; colours are 0x00BBGGRR. The four
// level lists are parallel, in the dialog's row order.
struct SectionContourSettings {
    double labelSize = 1.0;
    QString labelFont = QStringLiteral("Arial");
    std::int32_t labelColor = 0;
    int labelBold = 0;
    int labelDecimal = 0;
    int labelType = 1;
    int smoothing = 0;
    int colorScheme = 1;
    QString templatePath;
    int colorTransform = 1;
    int gradeCount = 20;
    std::vector<double> levels;
    std::vector<std::int32_t> colors;
    std::vector<bool> labels;
    std::vector<double> widths;

    // The settings and the source grid's name onto the layer.
    void ApplyTo(CSectionContour& layer, const QString& gridName) const;
    static SectionContourSettings From(const CSectionContour& layer);
};

enum class SectionContourResult {
    Built,    // the layer is on the page, built
    Declined, // the user said No to a question; nothing changed
    Failed,   // the build failed or was cancelled; nothing changed
};

// The question asked before a build of more than this many levels.
QString ManyLevelsQuestion(long long levels);

struct SectionContourRequest {
    zr::ZrPageDocument* doc = nullptr; // may be null (a page alone)
    zr::model::ZrSecBasemap* page = nullptr;
    const CSectionGrid* grid = nullptr;
    // Property path: the layer rebuilt in place, wherever it is. Null: the
    // "Section Contours" layer of the grid's view, made when missing.
    CSectionContour* edited = nullptr;
    // Builds of more levels than max(kLevelsAskAbove, levelsAccepted) ask
    // first; the dialogs pass the count the user already agreed to.
    long long levelsAccepted = 0;
    QString caption;             // of the questions
    QWidget* parent = nullptr;
    // Questions go here when set (tests, callers with their own), else to
    // a Yes/No message box.
    std::function<bool(const QString& text, const QString& caption)> ask;
};

struct SectionContourOutcome {
    SectionContourResult result = SectionContourResult::Failed;
    // The layer on the page after a build (a new object when an edit record
    // took the old one's place).
    CSectionContour* layer = nullptr;
    QString why; // the builder's reason after a failure; may be empty
};

SectionContourOutcome PlaceSectionContours(const SectionContourRequest& request,
                                           const SectionContourSettings& settings);

} // namespace zr::section
