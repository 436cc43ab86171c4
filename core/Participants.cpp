#include "core/Participants.h"

#include "core/RecordSeparators.h"

#include <algorithm>

namespace core {

namespace {

template <class ShowFunction>
std::string joined(const std::vector<Participant>& participants, ShowFunction show) {
    std::string text;
    for (const Participant& participant : participants) {
        if (!text.empty())
            text += ", ";
        text += show(participant);
    }
    return text;
}

} // namespace

Participants::Participants() : own_{ownIdentifier, {}, {}} {}

void Participants::setOwnUser(std::string identifier, std::string displayName) {
    own_.identifier = sanitizedField(std::move(identifier));
    own_.displayName = sanitizedField(std::move(displayName));
}

void Participants::add(Participant participant) {
    participant.identifier = sanitizedField(std::move(participant.identifier));
    participant.displayName = sanitizedField(std::move(participant.displayName));
    const auto existing = std::find_if(others_.begin(), others_.end(), [&](const Participant& entry) {
        return entry.identifier == participant.identifier;
    });
    if (existing != others_.end())
        *existing = std::move(participant);
    else
        others_.push_back(std::move(participant));
}

bool Participants::operator==(const Participants& other) const {
    return sortedIdentifiers() == other.sortedIdentifiers();
}

std::vector<std::string> Participants::sortedIdentifiers() const {
    std::vector<std::string> identifiers;
    identifiers.reserve(others_.size());
    for (const Participant& participant : others_)
        identifiers.push_back(participant.identifier);
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

std::string Participants::identifierList() const {
    return joined(others_, [](const Participant& participant) { return participant.identifier; });
}

std::string Participants::displayList() const {
    return joined(others_, [](const Participant& participant) { return participant.shownName(); });
}

} // namespace core
