#pragma once

#include "skype/RecordRules.h"

#include <QDialog>
#include <QThreadPool>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace skype {
class SkypeProperties;
}

namespace ui {

// "Contacts": the people with a recording rule, by name, where a rule is changed or removed. The
// settings change only on OK.
class CRecordRulesDlg : public QDialog {
    Q_OBJECT
public:
    // Full names by handle, asked of Skype; it may wait, so it runs off the window's thread.
    using NameLookup = std::function<std::map<std::string, std::string>(const std::vector<std::string>&)>;

    CRecordRulesDlg(skype::SkypeProperties& settings, NameLookup names, QWidget* owner);
    ~CRecordRulesDlg() override;

    // The rules' texts in the list, by index of the rule.
    [[nodiscard]] static QStringList ruleNames();

    void accept() override;

private:
    void buildControls();
    void fill();
    void lookUpNames(std::vector<std::string> handles);
    void showNames(const std::map<std::string, std::string>& names);
    void followSelection();
    void changeRule(int index);
    void removeSelected();
    [[nodiscard]] QTreeWidgetItem* selected() const;

    skype::SkypeProperties& settings_;
    NameLookup names_;
    QTreeWidget* list_;
    QComboBox* rule_;
    QPushButton* remove_;
    std::map<std::string, skype::RecordRule> rules_; // as shown, written on OK
    // Last, so that it goes first: it waits for a lookup under way, which posts to this dialog.
    QThreadPool lookups_;
};

} // namespace ui
