#pragma once

#include "ui/ContactLoader.h"

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace core {
class Plugin;
}

namespace ui {

// Notes, forward addresses, label and star for a recorded call or a chat before it is stored. The caller
// prepares the texts, runs exec() and reads the fields back after OK.
class CCallNotesDlg : public QDialog {
    Q_OBJECT
public:
    enum class Mode { call, chat };

    CCallNotesDlg(core::Plugin& plugin, ContactLoader contacts, QWidget* owner = nullptr);

    void prepare(Mode mode, const QString& caption, const QString& participants, const QString& start,
                 const QString& duration);

    [[nodiscard]] std::wstring notes() const;
    [[nodiscard]] std::string forwards() const;
    [[nodiscard]] std::wstring label() const;
    [[nodiscard]] bool starred() const;

private:
    void showEvent(QShowEvent* event) override;
    [[nodiscard]] QWidget* createHeader();
    [[nodiscard]] QWidget* createFields();
    [[nodiscard]] QWidget* createButtons();
    void fillLabels(Mode mode);
    void pickContacts();
    void readFields();

    core::Plugin& plugin_;
    ContactLoader contacts_;
    QLabel* participants_;
    QLabel* start_;
    QLabel* duration_;
    QCheckBox* starredBox_;
    QComboBox* labelBox_;
    QLineEdit* forwardsEdit_;
    QToolButton* contactsButton_;
    QPlainTextEdit* notesEdit_;
    std::wstring notes_;
    std::string forwards_;
    std::wstring label_;
    bool starred_ = false;
};

} // namespace ui
