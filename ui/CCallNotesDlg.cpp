#include "ui/CCallNotesDlg.h"

#include "core/Plugin.h"
#include "ui/CContactsDlg.h"
#include "ui/windowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QColor headerColour(127, 214, 247);
const QString hint = QStringLiteral("Optional");

QLabel* boldLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The grey "Optional" that an empty edit shows.
template <class Edit> void setHint(Edit* edit) {
    edit->setPlaceholderText(hint);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(127, 127, 127));
    edit->setPalette(palette);
}

bool offersContacts(core::MailProvider provider) {
    return provider == core::MailProvider::Gmail || provider == core::MailProvider::GoogleApps;
}

} // namespace

CCallNotesDlg::CCallNotesDlg(core::Plugin& plugin, ContactLoader contacts, QWidget* owner)
    : QDialog(owner), plugin_(plugin), contacts_(std::move(contacts)) {
    applyDialogLook(this);
    // The header band runs to the dialog's edges; the fields and buttons keep the usual margins.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createHeader());
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(createFields(), 1);
    bodyLayout->addWidget(createButtons());
    layout->addWidget(body, 1);
    connect(this, &QDialog::finished, this, &CCallNotesDlg::readFields);
}

void CCallNotesDlg::prepare(Mode mode, const QString& caption, const QString& participants,
                            const QString& start, const QString& duration) {
    setWindowTitle(caption);
    participants_->setText(participants);
    start_->setText(QStringLiteral("Start: ") + start);
    duration_->setText(QStringLiteral("Duration: ") + duration);
    starredBox_->setChecked(false);
    forwardsEdit_->setText(QString::fromStdString(plugin_.properties().getForwards()));
    notesEdit_->clear();
    contactsButton_->setEnabled(offersContacts(plugin_.properties().getMailServer().provider));
    fillLabels(mode);
}

std::wstring CCallNotesDlg::notes() const {
    return notes_;
}

std::string CCallNotesDlg::forwards() const {
    return forwards_;
}

std::wstring CCallNotesDlg::label() const {
    return label_;
}

bool CCallNotesDlg::starred() const {
    return starred_;
}

void CCallNotesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        bringToForeground(this);
}

QWidget* CCallNotesDlg::createHeader() {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("header"));
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, headerColour);
    header->setPalette(palette);
    header->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(header);
    participants_ = boldLabel(QStringLiteral("participants"), header);
    participants_->setWordWrap(true);
    start_ = boldLabel(QStringLiteral("start"), header);
    duration_ = boldLabel(QStringLiteral("duration"), header);
    layout->addWidget(participants_);
    layout->addWidget(start_);
    layout->addWidget(duration_);
    return header;
}

QWidget* CCallNotesDlg::createFields() {
    auto* fields = new QWidget(this);
    auto* layout = new QFormLayout(fields);
    starredBox_ = new QCheckBox(QStringLiteral("Make starred"), fields);
    starredBox_->setObjectName(QStringLiteral("starred"));
    layout->addRow(starredBox_);
    labelBox_ = new QComboBox(fields);
    labelBox_->setObjectName(QStringLiteral("label"));
    layout->addRow(QStringLiteral("Save to label:"), labelBox_);
    forwardsEdit_ = new QLineEdit(fields);
    forwardsEdit_->setObjectName(QStringLiteral("forwards"));
    setHint(forwardsEdit_);
    contactsButton_ = new QToolButton(fields);
    contactsButton_->setText(QStringLiteral("..."));
    contactsButton_->setObjectName(QStringLiteral("contacts"));
    connect(contactsButton_, &QToolButton::clicked, this, &CCallNotesDlg::pickContacts);
    auto* forwardsRow = new QHBoxLayout;
    forwardsRow->addWidget(forwardsEdit_, 1);
    forwardsRow->addWidget(contactsButton_);
    layout->addRow(QStringLiteral("Forward to e-mail(s):"), forwardsRow);
    notesEdit_ = new QPlainTextEdit(fields);
    notesEdit_->setObjectName(QStringLiteral("notes"));
    setHint(notesEdit_);
    // Notes need no tab characters, and Tab is how a keyboard user reaches the buttons.
    notesEdit_->setTabChangesFocus(true);
    layout->addRow(QStringLiteral("Notes:"), notesEdit_);
    return fields;
}

QWidget* CCallNotesDlg::createButtons() {
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Save to Mailbox"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

void CCallNotesDlg::fillLabels(Mode mode) {
    QStringList labels;
    for (const auto& label : plugin_.server().getLabels())
        labels.append(QString::fromStdString(label));
    labels.sort(Qt::CaseInsensitive);
    labelBox_->clear();
    labelBox_->addItems(labels);
    labelBox_->setCurrentIndex(labelBox_->findText(mode == Mode::call ? QStringLiteral("Skype calls")
                                                                      : QStringLiteral("Skype chats")));
}

void CCallNotesDlg::pickContacts() {
    // Owned by this dialog, the window the user clicked in, even before the window system reports it active.
    CContactsDlg picker(contacts_, this);
    if (picker.exec() == QDialog::Accepted)
        forwardsEdit_->setText(picker.result());
}

void CCallNotesDlg::readFields() {
    notes_ = notesEdit_->toPlainText().toStdWString();
    forwards_ = forwardsEdit_->text().toStdString();
    label_ = labelBox_->currentText().toStdWString();
    starred_ = starredBox_->isChecked();
}

} // namespace ui
