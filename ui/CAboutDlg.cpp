#include "ui/CAboutDlg.h"

#include "core/Plugin.h"
#include "runtime/product.h"
#include "ui/HyperlinkLabel.h"
#include "ui/PictureLabel.h"
#include "ui/windowHelpers.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace ui {

namespace {

QString versionText() {
    int major = 0;
    int minor = 0;
    int build = 0;
    std::sscanf(runtime::product::version, "%d.%d.%d", &major, &minor, &build);
    return QString::asprintf("Version %d.%d (build %d)", major, minor, build);
}

HyperlinkLabel* linkTo(const QString& text, const QString& address, const QString& objectName,
                       QWidget* parent) {
    auto* link = new HyperlinkLabel(text, parent);
    link->setObjectName(objectName);
    QObject::connect(link, &HyperlinkLabel::clicked, [address] { QDesktopServices::openUrl(QUrl(address)); });
    return link;
}

} // namespace

CAboutDlg::CAboutDlg(core::Plugin& plugin, std::function<void()> openSettings, QWidget* owner)
    : QDialog(owner), plugin_(plugin), openSettings_(std::move(openSettings)) {
    setWindowTitle(QStringLiteral("About %1").arg(QString::fromUtf8(runtime::product::name)));
    applyDialogLook(this);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* picture = new PictureLabel(QStringLiteral(":/dialogs/about.svg"), this);
    picture->setObjectName(QStringLiteral("picture"));
    body->addWidget(picture, 0, Qt::AlignTop);
    body->addWidget(createTexts(), 1);
    layout->addLayout(body);
    layout->addWidget(createButtons());
}

void CAboutDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    bringToForeground(this);
    settingsButton_->setEnabled(plugin_.isCoreRunning());
}

QWidget* CAboutDlg::createTexts() {
    auto* texts = new QWidget(this);
    auto* layout = new QVBoxLayout(texts);
    auto* name = new QLabel(QString::fromUtf8(runtime::product::name), texts);
    QFont large = name->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    name->setFont(large);
    layout->addWidget(name);
    auto* version = new QLabel(versionText(), texts);
    version->setObjectName(QStringLiteral("version"));
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Any question/bug report? Please e-mail us at "), texts));
    const QString support = QString::fromUtf8(runtime::product::supportAddress);
    layout->addWidget(linkTo(support, QStringLiteral("mailto:") + support, QStringLiteral("support"), texts));
    layout->addSpacing(8);
    layout->addWidget(linkTo(QStringLiteral("Terms of use and privacy notice"),
                             QString::fromUtf8(runtime::product::noticePage), QStringLiteral("notice"),
                             texts));
    layout->addStretch(1);
    return texts;
}

QWidget* CAboutDlg::createButtons() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    settingsButton_ = buttons->addButton(QStringLiteral("Settings"), QDialogButtonBox::ActionRole);
    settingsButton_->setObjectName(QStringLiteral("settings"));
    auto* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    connect(settingsButton_, &QPushButton::clicked, this, &CAboutDlg::openSettings);
    connect(help, &QPushButton::clicked,
            [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(runtime::product::aboutHelpPage))); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

// Posted, so that the wizard runs from the tray window's loop once this dialog's loop has ended.
void CAboutDlg::openSettings() {
    accept();
    QMetaObject::invokeMethod(this, openSettings_, Qt::QueuedConnection);
}

} // namespace ui
