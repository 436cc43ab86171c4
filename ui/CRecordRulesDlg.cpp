#include "ui/CRecordRulesDlg.h"

#include "skype/SkypeProperties.h"
#include "ui/windowHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int handleRole = Qt::UserRole;

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::string handleOf(const QTreeWidgetItem& item) {
    return item.data(0, handleRole).toString().toStdString();
}

} // namespace

CRecordRulesDlg::CRecordRulesDlg(skype::SkypeProperties& settings, NameLookup names, QWidget* owner)
    : QDialog(owner), settings_(settings), names_(std::move(names)), list_(new QTreeWidget),
      rule_(new QComboBox), remove_(new QPushButton(QStringLiteral("&Remove"))),
      rules_(settings.getRecordRules()) {
    setObjectName(QStringLiteral("recordRules"));
    setWindowTitle(QStringLiteral("Contacts"));
    applyDialogLook(this);
    buildControls();
    fill();
}

CRecordRulesDlg::~CRecordRulesDlg() = default;

QStringList CRecordRulesDlg::ruleNames() {
    return {QStringLiteral("Always record"), QStringLiteral("Ask me"), QStringLiteral("Never record")};
}

void CRecordRulesDlg::buildControls() {
    list_->setObjectName(QStringLiteral("rules"));
    rule_->setObjectName(QStringLiteral("rule"));
    remove_->setObjectName(QStringLiteral("remove"));
    list_->setHeaderLabels({QStringLiteral("Contact"), QStringLiteral("Calls")});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->setMinimumSize(360, 180);
    rule_->addItems(ruleNames());
    connect(list_, &QTreeWidget::currentItemChanged, this, &CRecordRulesDlg::followSelection);
    connect(rule_, &QComboBox::activated, this, &CRecordRulesDlg::changeRule);
    connect(remove_, &QPushButton::clicked, this, &CRecordRulesDlg::removeSelected);

    auto* listLabel = new QLabel(QStringLiteral("&People with a recording rule:"));
    listLabel->setBuddy(list_);
    auto* edit = new QHBoxLayout;
    auto* ruleLabel = new QLabel(QStringLiteral("Calls &with them:"));
    ruleLabel->setBuddy(rule_);
    edit->addWidget(ruleLabel);
    edit->addWidget(rule_, 1);
    edit->addWidget(remove_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRecordRulesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRecordRulesDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addLayout(edit);
    layout->addWidget(buttons);
}

// Handles first: the names follow once Skype has told them.
void CRecordRulesDlg::fill() {
    std::vector<std::string> handles;
    for (const auto& [handle, rule] : rules_) {
        auto* item = new QTreeWidgetItem(list_, {fromUtf8(handle), ruleNames().at(static_cast<int>(rule))});
        item->setData(0, handleRole, fromUtf8(handle));
        handles.push_back(handle);
    }
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    followSelection();
    lookUpNames(std::move(handles));
}

void CRecordRulesDlg::lookUpNames(std::vector<std::string> handles) {
    if (!names_ || handles.empty())
        return;
    lookups_.start([this, handles = std::move(handles)] {
        const auto names = names_(handles);
        QMetaObject::invokeMethod(
            this, [this, names] { showNames(names); }, Qt::QueuedConnection);
    });
}

void CRecordRulesDlg::showNames(const std::map<std::string, std::string>& names) {
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        const std::string handle = handleOf(*item);
        if (const auto name = names.find(handle); name != names.end())
            item->setText(0, QStringLiteral("%1 (%2)").arg(fromUtf8(name->second), fromUtf8(handle)));
    }
}

QTreeWidgetItem* CRecordRulesDlg::selected() const {
    return list_->currentItem();
}

void CRecordRulesDlg::followSelection() {
    const QTreeWidgetItem* item = selected();
    rule_->setEnabled(item != nullptr);
    remove_->setEnabled(item != nullptr);
    if (item)
        rule_->setCurrentIndex(static_cast<int>(rules_.at(handleOf(*item))));
}

void CRecordRulesDlg::changeRule(int index) {
    if (QTreeWidgetItem* item = selected()) {
        rules_[handleOf(*item)] = static_cast<skype::RecordRule>(index);
        item->setText(1, ruleNames().at(index));
    }
}

void CRecordRulesDlg::removeSelected() {
    if (QTreeWidgetItem* item = selected()) {
        rules_.erase(handleOf(*item));
        delete item;
        followSelection();
        list_->setFocus();
    }
}

void CRecordRulesDlg::accept() {
    for (const auto& stored : settings_.getRecordRules())
        if (!rules_.contains(stored.first))
            settings_.setRecordRule(stored.first, std::nullopt);
    for (const auto& [handle, rule] : rules_)
        if (settings_.getRecordRule(handle) != rule)
            settings_.setRecordRule(handle, rule);
    QDialog::accept();
}

} // namespace ui
