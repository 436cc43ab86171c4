#pragma once

#include "core/UserGroups.h"

#include <string>
#include <vector>

namespace core {

struct Participant {
    std::string identifier;
    std::string displayName;
    UserGroups groups;

    // How a participant is shown everywhere: the display name, or the identifier when there is none.
    [[nodiscard]] const std::string& shownName() const {
        return displayName.empty() ? identifier : displayName;
    }
};

// The local user and the other participants of a chat or call, the others in the order first added.
// Identifiers and display names are sanitised on the way in so that they can never split a record text.
class Participants {
public:
    static constexpr const char* ownIdentifier = "me";

    Participants();

    [[nodiscard]] const Participant& ownUser() const { return own_; }
    void setOwnUser(std::string identifier, std::string displayName);

    [[nodiscard]] const std::vector<Participant>& others() const { return others_; }
    // Updates the entry with the same identifier, or appends a new one.
    void add(Participant participant);

    // The other participants are equal when their identifiers are, whatever the order of adding.
    [[nodiscard]] bool operator==(const Participants& other) const;

    // The others joined by ", ": by identifier, or by shown name for display.
    [[nodiscard]] std::string identifierList() const;
    [[nodiscard]] std::string displayList() const;

private:
    [[nodiscard]] std::vector<std::string> sortedIdentifiers() const;

    Participant own_;
    std::vector<Participant> others_;
};

} // namespace core
