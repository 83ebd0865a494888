/*
 * Builds a small modal-style box whose constructor creates every widget and fills it once. The
 * title and date come from the application class, the version and link from static functions here.
 * The text getters read the labels back.
 */
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/CZoralApp.h"
#include "app/resources/ZrIcons.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About Zoral"));
    setWindowIcon(zr::AppIcon());
    auto* outer = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("AboutIcon"));
    icon->setPixmap(zr::AppIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon);
    auto* layout = new QVBoxLayout;
    // The column is created without a parent; adding it here hands it to the outer layout, so
    // labels added later land in this dialog.
    outer->addLayout(layout);
    m_title = new QLabel(CZoralApp::AboutTitle(), this);
    m_releaseDate = new QLabel(CZoralApp::AboutReleaseDate(), this);
    auto* version = new QLabel(tr("Version %1").arg(Version()), this);
    // One arg() call fills both %1 marks, so target and visible text stay equal.
    m_link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(WebAddress()), this);
    m_link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_link->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(m_title);
    layout->addWidget(version);
    layout->addWidget(m_releaseDate);
    layout->addWidget(m_link);
    layout->addWidget(buttons);
}

QString CAboutDlg::TitleText() const
{
    return m_title->text();
}

QString CAboutDlg::ReleaseDateText() const
{
    return m_releaseDate->text();
}

// Returns the bare address, because the label's own text is the whole HTML anchor.
QString CAboutDlg::LinkAddress() const
{
    return WebAddress();
}

QString CAboutDlg::Version()
{
    return QStringLiteral("2024.1.0");
}

QString CAboutDlg::ReleaseDate()
{
    return QStringLiteral("2024-06-30");
}

QString CAboutDlg::WebAddress()
{
    return QStringLiteral("https://www.zoral.example/");
}
