#pragma once
// The grid-file and colour-template fields both contour dialogs share: each
// keeps the folder its name is read in, and its Browse button changes both.
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr::contour {

// `name` in `folder`, or `name` alone when there is no folder.
QString JoinInFolder(const QString& folder, const QString& name);

// The folder of the open grid at `index` (unchanged when there is none).
void TakeOpenGridFolder(const QStringList& openGrids, int index, QString& folder);

// "Select Grid" starting at the combo's text in `folder`; on OK the folder
// and the combo's text become the chosen file's.
void BrowseGridInto(QWidget* parent, const QString& filter, QString& folder, QComboBox& grid);

// "Select Color Template" starting in `folder`; on OK the folder and the
// edit's text become the chosen file's.
void BrowseTemplateInto(QWidget* parent, QString& folder, QLineEdit& templ);

} // namespace zr::contour
