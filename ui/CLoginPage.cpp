#include "ui/CLoginPage.h"

#include "core/MailProviders.h"
#include "core/Server.h"
#include "plugin/SkypeExtGui.h"
#include "plugin/SkypeExtPlugin.h"
#include "runtime/product.h"
#include "runtime/pruntime_error.h"
#include "skype/SkypeProperties.h"
#include "ui/CCustomServerDlg.h"
#include "ui/COptionsWizard.h"
#include "ui/windowHelpers.h"
#include "web/NorvaneServerImpl.h"
#include "web/OAuthSettings.h"
#include "web/OAuthorizationHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {
namespace {

using core::MailProvider;

// Gmail also accepts the user's address under its older domain.
constexpr const char* gmailAlternativeDomain = "googlemail.com";
constexpr const char* exampleAddress = "john.smith@example.com";
constexpr const char* sealInformationPage = "https://varnolt.example/seal?host=";

bool isGoogle(MailProvider provider) {
    return provider == MailProvider::Gmail || provider == MailProvider::GoogleApps;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CLoginPage::CLoginPage(skype::SkypeExtPlugin& plugin, web::NorvaneServerImpl& service)
    : plugin_(plugin), service_(service), provider_(new QComboBox), userLabel_(new QLabel),
      user_(new QLineEdit), passwordLabel_(new QLabel(QStringLiteral("&Password:"))),
      password_(new QLineEdit),
      browser_(new QCheckBox(QStringLiteral("Authenticate in &Web Browser (no password required)"))),
      editCustomServer_(new QPushButton(QStringLiteral("E&dit..."))),
      notifyMe_(new QCheckBox(QStringLiteral("Notify me of Varnolt &updates"))),
      registerAddress_(new QCheckBox(
          QStringLiteral("Send my email &address to the Varnolt service when the login succeeds"))),
      seal_(new QToolButton) {
    setTitle(QStringLiteral("Login"));
    setSubTitle(
        QStringLiteral("Please specify correct login information to save Skype recordings to your mailbox."));
    applyDialogLook(this);
    buildControls();
    load();
    plugin_.skypeGui().setObserver(this);
}

// The tray window puts itself back as the observer once the wizard is gone.
CLoginPage::~CLoginPage() {
    plugin_.skypeGui().setObserver(nullptr);
}

skype::SkypeProperties& CLoginPage::settings() {
    return static_cast<skype::SkypeProperties&>(plugin_.properties());
}

void CLoginPage::buildControls() {
    provider_->setObjectName(QStringLiteral("mailServer"));
    user_->setObjectName(QStringLiteral("user"));
    userLabel_->setObjectName(QStringLiteral("userLabel"));
    password_->setObjectName(QStringLiteral("password"));
    passwordLabel_->setObjectName(QStringLiteral("passwordLabel"));
    password_->setEchoMode(QLineEdit::Password);
    browser_->setObjectName(QStringLiteral("browserAuthorization"));
    editCustomServer_->setObjectName(QStringLiteral("editCustomServer"));
    notifyMe_->setObjectName(QStringLiteral("notifyMe"));
    registerAddress_->setObjectName(QStringLiteral("registerAddress"));
    seal_->setObjectName(QStringLiteral("seal"));
    seal_->setIcon(QIcon(QStringLiteral(":/wizard/seal.svg")));
    seal_->setIconSize(QSize(90, 45));
    seal_->setAutoRaise(true);
    seal_->setToolTip(
        QStringLiteral("The connection to Gmail server is encrypted by VeriSign SSL certificate"));
    seal_->setCursor(Qt::PointingHandCursor);
    const QStringList icons = {"gmail", "google_apps", "yahoo", "aol", "custom", "offline"};
    for (const std::string& name : settings().getProviderNames()) {
        const int index = provider_->count();
        provider_->addItem(QIcon(QStringLiteral(":/wizard/%1.svg").arg(icons.value(index))), fromUtf8(name),
                           index);
    }
    userLabel_->setBuddy(user_);
    passwordLabel_->setBuddy(password_);

    auto* note = new QLabel(QStringLiteral(
        "NOTE: Varnolt is NOT a spyware in any way. Your login details are used only to upload "
        "Skype recordings to your mailbox over secure connection."));
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(0, 150, 0);"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildForm());
    layout->addWidget(browser_);
    layout->addWidget(notifyMe_);
    layout->addWidget(registerAddress_);
    layout->addWidget(note);
    layout->addStretch();

    QObject::connect(provider_, &QComboBox::currentIndexChanged, this, &CLoginPage::applyProviderLayout);
    QObject::connect(browser_, &QCheckBox::toggled, this, &CLoginPage::enablePassword);
    QObject::connect(editCustomServer_, &QPushButton::clicked, this, &CLoginPage::editCustomServer);
    QObject::connect(seal_, &QToolButton::clicked, this, &CLoginPage::openSealInformation);
}

QLayout* CLoginPage::buildForm() {
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(provider_, 1);
    serverRow->addWidget(editCustomServer_);
    auto* serverLabel = new QLabel(QStringLiteral("&Mail server:"));
    serverLabel->setBuddy(provider_);
    auto* form = new QFormLayout;
    form->addRow(serverLabel, serverRow);
    form->addRow(userLabel_, user_);
    form->addRow(passwordLabel_, password_);
    auto* row = new QHBoxLayout;
    row->addLayout(form, 1);
    row->addWidget(seal_, 0, Qt::AlignTop);
    return row;
}

void CLoginPage::load() {
    const core::LoginData login = settings().getLogin();
    user_->setText(fromUtf8(login.user));
    password_->setText(fromUtf8(login.password));
    storedBrowserFlag_ = login.oauth;
    notifyMe_->setChecked(settings().isNotifyMe());
    registerAddress_->setChecked(settings().isRegisterAddress());
    firstRun_ = settings().isFirstRun();
    connection_ = settings().getMailServer();
    caFile_ = settings().getCaFile();
    mailAddress_ = settings().getMailAddress();
    provider_->setCurrentIndex(static_cast<int>(connection_.provider));
    applyProviderLayout();
}

void CLoginPage::initializePage() {
    load();
    plugin_.skypeGui().setObserver(this);
}

MailProvider CLoginPage::provider() const {
    return static_cast<MailProvider>(provider_->currentData().toInt());
}

void CLoginPage::applyProviderLayout() {
    const MailProvider type = provider();
    seal_->setVisible(isGoogle(type));
    userLabel_->setText(type == MailProvider::GoogleApps || type == MailProvider::Custom
                            ? QStringLiteral("&Email:")
                            : QStringLiteral("&Username:"));
    editCustomServer_->setVisible(type == MailProvider::Custom);
    browser_->setEnabled(isGoogle(type));
    browser_->setChecked(isGoogle(type) && storedBrowserFlag_);
    const bool offline = type == MailProvider::Offline;
    user_->setEnabled(!offline);
    userLabel_->setEnabled(!offline);
    enablePassword();
}

void CLoginPage::enablePassword() {
    const bool enabled = provider() != MailProvider::Offline && !browser_->isChecked();
    password_->setEnabled(enabled);
    passwordLabel_->setEnabled(enabled);
}

void CLoginPage::editCustomServer() {
    CCustomServerDlg dialog(QApplication::activeWindow());
    CustomServer edited{connection_, caFile_, mailAddress_};
    if (!dialog.edit(edited))
        return;
    connection_ = edited.server;
    caFile_ = edited.caFile;
    mailAddress_ = edited.mailAddress;
}

void CLoginPage::openSealInformation() {
    const std::string host = core::fixedMailServer(MailProvider::Gmail).imapHost;
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(sealInformationPage) + fromUtf8(host)));
}

std::optional<QString> CLoginPage::validationError(MailProvider type, const QString& user,
                                                   const QString& customAddress) {
    if (type != MailProvider::Offline && user.isEmpty())
        return QStringLiteral("This field cannot be empty");
    if (type == MailProvider::GoogleApps && !user.contains(u'@'))
        return QStringLiteral("Invalid email address\nExample: ") + QString::fromUtf8(exampleAddress);
    if (type == MailProvider::Custom && !user.contains(u'@') && customAddress.isEmpty())
        return QStringLiteral("This username is not an email address:\nplease enter your email address in "
                              "the server settings (Edit...)");
    const QString primary = QStringLiteral("@") + fromUtf8(core::fixedMailServer(MailProvider::Gmail).domain);
    const QString alternative = QStringLiteral("@") + QString::fromUtf8(gmailAlternativeDomain);
    if (type == MailProvider::Gmail && user.contains(u'@') && !user.contains(primary, Qt::CaseInsensitive) &&
        !user.contains(alternative, Qt::CaseInsensitive))
        return QStringLiteral("Invalid username format\nExample: john.smith");
    return std::nullopt;
}

// A broken rule shows at the field, where the user types the correction.
bool CLoginPage::validate() {
    const std::optional<QString> error =
        validationError(provider(), user_->text().trimmed(), QString::fromStdString(mailAddress_));
    if (!error)
        return true;
    user_->setFocus();
    QApplication::beep();
    QToolTip::showText(user_->mapToGlobal(QPoint(0, user_->height())),
                       QStringLiteral("<b>Unacceptable value</b><br>") +
                           error->toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")),
                       user_);
    return false;
}

bool CLoginPage::validatePage() {
    return validate() && runLoginTest();
}

int CLoginPage::nextId() const {
    return provider() == MailProvider::Offline ? COptionsWizard::offlineStatusPage
                                               : COptionsWizard::statusPage;
}

// Tokens of an earlier authorisation are cleared: the test asks for new ones when it needs them.
void CLoginPage::saveLogin() {
    lastError_.clear();
    settings().setNotifyMe(notifyMe_->isChecked());
    settings().setRegisterAddress(registerAddress_->isChecked());
    const bool browser = browser_->isChecked();
    settings().setLogin(
        {user_->text().trimmed().toStdString(), password_->text().toStdString(), browser, {}, {}});
    connection_.provider = provider();
    settings().setMailServer(connection_);
    if (connection_.provider == MailProvider::Custom) {
        settings().setCaFile(caFile_);
        settings().setMailAddress(mailAddress_);
    }
}

CLoginPage::StoredLogin CLoginPage::storedLogin() {
    return {settings().getLogin(),
            settings().getMailServer(),
            settings().getMailServerFor(MailProvider::Custom),
            settings().getCaFile(),
            settings().getMailAddress(),
            settings().isNotifyMe(),
            settings().isRegisterAddress()};
}

void CLoginPage::restoreLogin(const StoredLogin& stored) {
    settings().setNotifyMe(stored.notifyMe);
    settings().setRegisterAddress(stored.registerAddress);
    settings().setLogin(stored.login);
    if (connection_.provider == MailProvider::Custom) {
        settings().setMailServer(stored.customServer);
        settings().setMailAddress(stored.mailAddress);
    }
    settings().setMailServer(stored.mailServer);
    settings().setCaFile(stored.caFile);
}

// The settings under test replace those in force only once they work, or when the user keeps them anyway;
// otherwise the old ones come back and a running program logs in with them again.
bool CLoginPage::runLoginTest() {
    const StoredLogin previous = storedLogin();
    const bool wasRunning = plugin_.isCoreRunning();
    saveLogin();
    const TestResult result = testLogin();
    plugin_.server().setStrictLogin(false);
    if (result == TestResult::loginRefused) {
        restoreLogin(previous);
        if (wasRunning)
            plugin_.relogin(true);
    }
    return result == TestResult::passed;
}

CLoginPage::TestResult CLoginPage::testLogin() {
    if (browser_->isChecked() && isGoogle(provider()) && !authorizeInBrowser()) {
        showLastError();
        return TestResult::loginRefused;
    }
    if (!startPlugin())
        return TestResult::loginRefused;
    if (firstRun_)
        service_.navigate("stat/first_login_attempt");
    // Kept settings count as tested, the user may know the server is only out of reach for now; Skype
    // is not waited for, since the core cannot log in with them.
    if (provider() != MailProvider::Offline && !testMailbox())
        return keepFailedLogin() ? TestResult::passed : TestResult::loginRefused;
    return waitForSkype() ? TestResult::passed : TestResult::failed;
}

// A server reads the connection when it is created, so the full relogin puts one in place that uses the
// settings just saved, also when no core runs yet; strict login has to go to that new server.
bool CLoginPage::startPlugin() {
    const bool running = plugin_.isCoreRunning();
    plugin_.relogin(true);
    plugin_.server().setStrictLogin(true);
    if (running || plugin_.start())
        return true;
    messageBox(this, fromUtf8(plugin_.status().text), QString::fromUtf8(runtime::product::name),
               QMessageBox::Critical);
    return false;
}

// The address leaves the machine only when the user said it may.
bool CLoginPage::testMailbox() {
    if (runConnectDialog(CConnectDlg::Mode::mailServer)) {
        if (registerAddress_->isChecked())
            service_.registerUser(fullAddress(), notifyMe_->isChecked());
        if (firstRun_)
            service_.navigate("stat/first_login_success");
        return true;
    }
    plugin_.server().logout();
    if (firstRun_)
        service_.loginFailed(lastError_.toStdString());
    return false;
}

// A mailbox that is only out of reach for now need not cost the user the settings they typed; kept ones
// are tried again by a fresh server that is not strict.
bool CLoginPage::keepFailedLogin() {
    if (lastError_.isEmpty())
        return false;
    auto box = createMessageBox(this, lastError_, QString::fromUtf8(runtime::product::name),
                                QMessageBox::Warning, QMessageBox::Ok);
    QPushButton* keep = box->addButton(QStringLiteral("&Keep these settings"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("keepSettings"));
    box->exec();
    if (box->clickedButton() != keep)
        return false;
    plugin_.relogin(true);
    return true;
}

// Skype may have granted access long before; the dialog is only needed while it has not.
bool CLoginPage::waitForSkype() {
    return plugin_.status().code == core::StatusCode::LoggedIn ||
           runConnectDialog(CConnectDlg::Mode::skypeAccess);
}

std::string CLoginPage::fullAddress() {
    const std::string user = user_->text().trimmed().toStdString();
    if (user.find('@') != std::string::npos)
        return user;
    if (provider() == MailProvider::Custom && !mailAddress_.empty())
        return mailAddress_;
    return user + "@" + settings().getMailServer().domain;
}

bool CLoginPage::runConnectDialog(CConnectDlg::Mode mode) {
    QPointer<CConnectDlg> dialog = new CConnectDlg(QApplication::activeWindow());
    connectDialog_ = dialog;
    connectMode_ = mode;
    const bool accepted = dialog->run(mode) == QDialog::Accepted;
    delete dialog.data();
    return accepted;
}

void CLoginPage::endConnectDialog(CConnectDlg::Mode mode, bool accepted) {
    if (!connectDialog_ || connectMode_ != mode)
        return;
    if (accepted)
        connectDialog_->accept();
    else
        connectDialog_->reject();
}

void CLoginPage::showLastError() {
    if (!lastError_.isEmpty())
        messageBox(this, lastError_, QString::fromUtf8(runtime::product::name), QMessageBox::Warning);
}

// A new helper for each attempt, so that it takes the settings as they are now.
bool CLoginPage::authorizeInBrowser() {
    try {
        authorization_ =
            std::make_unique<web::OAuthorizationHelper>(*this, web::readOAuthSettings(settings()));
        authorization_->start(fullAddress());
    } catch (const runtime::pruntime_error& error) {
        lastError_ = QString::fromUtf8(error.what());
        return false;
    }
    if (runConnectDialog(CConnectDlg::Mode::browserAuthorization))
        return true;
    authorization_.reset();
    return false;
}

void CLoginPage::authorizationFailed(const std::string& message) {
    QMetaObject::invokeMethod(
        this,
        [this, text = fromUtf8(message)] {
            lastError_ = text;
            endConnectDialog(CConnectDlg::Mode::browserAuthorization, false);
        },
        Qt::QueuedConnection);
}

// The tokens are stored with the login the page has just saved, protected like the password.
void CLoginPage::authorizationSucceeded(const std::string& accessToken, const std::string& refreshToken) {
    QMetaObject::invokeMethod(
        this,
        [this, accessToken, refreshToken] {
            settings().setLogin({user_->text().trimmed().toStdString(), password_->text().toStdString(), true,
                                 accessToken, refreshToken});
            endConnectDialog(CConnectDlg::Mode::browserAuthorization, true);
        },
        Qt::QueuedConnection);
}

void CLoginPage::onLoginFailed(const std::string& error) {
    QMetaObject::invokeMethod(
        this,
        [this, text = fromUtf8(error)] {
            lastError_ = text;
            endConnectDialog(CConnectDlg::Mode::mailServer, false);
        },
        Qt::QueuedConnection);
}

void CLoginPage::onLoginSucceeded() {
    QMetaObject::invokeMethod(
        this, [this] { endConnectDialog(CConnectDlg::Mode::mailServer, true); }, Qt::QueuedConnection);
}

// Skype's attach answers only the wait for Skype, never the wait for the mailbox's verdict.
void CLoginPage::closeConnectDialog() {
    QMetaObject::invokeMethod(
        this, [this] { endConnectDialog(CConnectDlg::Mode::skypeAccess, true); }, Qt::QueuedConnection);
}

} // namespace ui
