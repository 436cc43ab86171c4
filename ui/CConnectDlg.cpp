#include "ui/CConnectDlg.h"

#include "runtime/product.h"
#include "ui/PictureLabel.h"
#include "ui/windowHelpers.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString skypePicture = QStringLiteral(":/dialogs/skype-allow-access.svg");
const QString browserPicture = QStringLiteral(":/dialogs/browser-grant-access.svg");

QString modeText(CConnectDlg::Mode mode) {
    switch (mode) {
    case CConnectDlg::Mode::mailServer:
        return QStringLiteral("Please wait, connecting to Mail Server...");
    case CConnectDlg::Mode::skypeAccess:
        return QStringLiteral("Please open Skype and click 'Allow access' as shown in the picture...");
    case CConnectDlg::Mode::browserAuthorization:
        return QStringLiteral("Please click 'Grant access' in Web Browser as shown in the picture...");
    }
    return {};
}

bool showsOwner(const QWidget* owner) {
    return owner != nullptr && owner->isVisible() && !owner->isMinimized();
}

} // namespace

CConnectDlg::CConnectDlg(QWidget* owner) : QDialog(owner) {
    applyDialogLook(this);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("text"));
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);
    layout->addWidget(text_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    picture_ = new PictureLabel(skypePicture, this);
    picture_->setObjectName(QStringLiteral("picture"));
    layout->addWidget(picture_, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CConnectDlg::run(Mode mode) {
    showMode(mode);
    placeOnScreen();
    return exec();
}

void CConnectDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        bringToForeground(this);
}

void CConnectDlg::showMode(Mode mode) {
    // An empty title would show the program's file name instead.
    setWindowTitle(QString::fromUtf8(runtime::product::name));
    text_->setText(modeText(mode));
    progress_->setVisible(mode == Mode::mailServer);
    picture_->setVisible(mode != Mode::mailServer);
    if (mode != Mode::mailServer)
        picture_->setPicture(mode == Mode::skypeAccess ? skypePicture : browserPicture);
    adjustSize();
}

void CConnectDlg::placeOnScreen() {
    QWidget* owner = parentWidget();
    if (showsOwner(owner)) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
        return;
    }
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // Larger than the work area: keep the top left corner, with the caption, inside.
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    move(frame.topLeft());
}

} // namespace ui
