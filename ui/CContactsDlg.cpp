#include "ui/CContactsDlg.h"

#include "runtime/log.h"
#include "ui/windowHelpers.h"
#include "web/ContactsUnavailable.h"
#include "web/InternetException.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QProgressBar>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace ui {

namespace {

const std::string failurePrefix = "Couldn't access contacts: ";

} // namespace

CContactsDlg::CContactsDlg(ContactLoader contacts, QWidget* owner)
    : QDialog(owner), loader_(std::move(contacts)) {
    setWindowTitle(QStringLiteral("Contacts"));
    applyDialogLook(this);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("contacts"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(list_, 1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CContactsDlg::~CContactsDlg() = default;

QString CContactsDlg::result() const {
    return result_;
}

void CContactsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous() || download_.joinable())
        return;
    bringToForeground(this);
    startDownload();
}

void CContactsDlg::done(int result) {
    download_.request_stop();
    try {
        // The stop ends the transfer under way, so this does not wait for the server.
        if (download_.joinable())
            download_.join();
    } catch (...) {
        runtime::logError("CContactsDlg::OnCloseCmd() exception: unknown exception");
    }
    // An end notice that the thread posted before it saw the flag belongs to the finished download.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    result_ = selectedContacts();
    QDialog::done(result);
}

void CContactsDlg::startDownload() {
    result_.clear();
    error_.clear();
    contacts_.clear();
    list_->clear();
    progress_->show();
    download_ = std::jthread([this](const std::stop_token& stop) { download(stop); });
}

void CContactsDlg::download(const std::stop_token& stop) {
    try {
        contacts_ = loader_(stop);
    } catch (const web::Internet::exception& e) {
        // The user's own Cancel ended the transfer: nothing went wrong.
        if (stop.stop_requested())
            return;
        runtime::logError("CContactsDlg::DownloadContacts() exception: %s, code %d", e.what(), e.code());
        error_ = failurePrefix + e.what();
    } catch (const std::exception& e) {
        runtime::logError("CContactsDlg::DownloadContacts() exception: %s", e.what());
        // Its text already says what the user must do.
        const bool forTheUser = dynamic_cast<const web::ContactsUnavailable*>(&e) != nullptr;
        error_ = forTheUser ? e.what() : failurePrefix + e.what();
    } catch (...) {
        runtime::logError("CContactsDlg::DownloadContacts() unknown exception");
        error_ = failurePrefix + "unknown exception";
    }
    if (!stop.stop_requested())
        QMetaObject::invokeMethod(this, &CContactsDlg::showContacts, Qt::QueuedConnection);
}

void CContactsDlg::showContacts() {
    progress_->hide();
    if (!error_.empty()) {
        messageBox(nullptr, QString::fromStdString(error_), QStringLiteral("Varnolt"), QMessageBox::Critical);
        return;
    }
    for (const auto& contact : contacts_)
        list_->addItem(QString::fromStdString(contact));
}

QString CContactsDlg::selectedContacts() const {
    QStringList selected;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            selected.append(list_->item(row)->text());
    return selected.join(QStringLiteral(" , "));
}

} // namespace ui
