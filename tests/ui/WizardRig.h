#pragma once

#include "plugin/SkypeExtPlugin.h"
#include "sim/SkypeSimulator.h"
#include "tests/support/DBusSession.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ModalDriving.h"
#include "ui/COptionsWizard.h"
#include "web/NorvaneServerImpl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ui_testing {

// The settings wizard over the real plugin: its settings file in a throwaway folder, the Skype side on a
// private bus, the maker's service on the HTTPS test server and the statistics child replaced by a script
// that writes down the path it was asked to load.
class WizardRig : public testing::Test {
protected:
    WizardRig() {
        std::ofstream(pingScript) << "#!/bin/sh\necho \"$2\" >> '" << pingsFile.string() << "'\n";
        ::chmod(pingScript.c_str(), 0700);
    }
    void TearDown() override { closeWizard(); }

    void writeSettings(const std::string& text) const { std::ofstream(settingsPath) << text; }

    void openWizard(int startPage = ui::COptionsWizard::generalPage) {
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string());
        wizard = std::make_unique<ui::COptionsWizard>(*plugin, service);
        wizard->setStartPage(startPage);
        wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    }
    void closeWizard() {
        wizard.reset();
        plugin.reset();
        clients.clear();
    }

    template <class Widget> Widget& find(const char* name) const {
        auto* widget = wizard->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    void next() const { wizard->button(QWizard::NextButton)->click(); }

    // A Skype client that grants the program access once it asks.
    sim::SkypeSimulator& addSkype() {
        auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
        client.updateState([](sim::SkypeState& state) {
            state.addUser({"me", "Me Myself"});
            state.setCurrentUser("me");
        });
        return client;
    }

    // The statistics paths requested so far, one a line.
    [[nodiscard]] std::vector<std::string> pings() const {
        std::vector<std::string> lines;
        std::ifstream file(pingsFile);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    testing_support::temp_dir folder;
    const std::filesystem::path settingsPath = folder / "varnolt.ini";
    const std::filesystem::path pingScript = folder / "navigate.sh";
    const std::filesystem::path pingsFile = folder / "pings.txt";
    testing_support::DBusSession bus;
    testing_support::HttpsServer https;
    web::NorvaneServerImpl service{{https.baseAddress(), pingScript, https.caFile()}};
    std::vector<std::unique_ptr<sim::SkypeSimulator>> clients;
    std::unique_ptr<skype::SkypeExtPlugin> plugin;
    std::unique_ptr<ui::COptionsWizard> wizard;
};

// The texts of every visible label and button that are narrower than their text needs. Heights are left
// out: a form row a pixel lower than its label's hint still shows the whole text.
[[nodiscard]] inline std::vector<std::string> clippedTexts(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (!widget->isVisible() || (!label && !button) || (label && label->wordWrap()))
            continue;
        const QSize needed = widget->minimumSizeHint();
        if (widget->width() < needed.width())
            clipped.push_back((label ? label->text() : button->text()).toStdString());
    }
    return clipped;
}

// The Alt keys that more than one visible control of the window answers to, and the labels that show their
// "&" because no field is their buddy.
[[nodiscard]] inline std::vector<std::string> mnemonicProblems(const QWidget& window) {
    std::map<QChar, QStringList> owners;
    std::vector<std::string> problems;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (!widget->isVisible() || (!label && !button))
            continue;
        const QString text = label ? label->text() : button->text();
        const QString plain = QString(text).replace(QStringLiteral("&&"), QString());
        const qsizetype at = plain.indexOf(u'&');
        if (at < 0 || at + 1 >= plain.size())
            continue;
        if (label && !label->buddy())
            problems.push_back("\"&\" shown in " + text.toStdString());
        else
            owners[plain.at(at + 1).toLower()].push_back(text);
    }
    for (const auto& [key, texts] : owners)
        if (texts.size() > 1)
            problems.push_back("Alt+" + QString(key).toStdString() + ": " + texts.join(u'|').toStdString());
    return problems;
}

} // namespace ui_testing
