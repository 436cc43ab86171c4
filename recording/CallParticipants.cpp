/*
 * Collects the people of a recorded call from Skype. The partner and participants of each call are
 * gathered first, then the names of their custom contact groups are attached, and the local user
 * is set last. A failure on the way discards what was gathered and leaves just the partner
 * supplied by the caller.
 */
#include "recording/CallParticipants.h"

#include "recording/CallPartner.h"
#include "runtime/log.h"
#include "skype/ICall.h"
#include "skype/IGroup.h"
#include "skype/IParticipant.h"
#include "skype/ISkype.h"
#include "skype/IUser.h"

#include <exception>
#include <map>

namespace recording {

namespace {

// The local user is left out here because askSkype sets it separately as the own user.
void addCallPeople(skype::ISkype& skype, int32_t callId, const std::string& ownHandle,
                   core::Participants& participants) {
    const auto call = skype.call(std::to_string(callId));
    auto displayName = call->partnerDisplayName();
    participants.add({partnerText(*call), std::move(displayName), {}});
    for (const auto& participant : call->participants())
        if (participant->handle() != ownHandle)
            participants.add({participant->handle(), participant->displayName(), {}});
}

// Handle to the names of the custom groups holding it; the groups are visited from the last listed.
[[nodiscard]] std::map<std::string, core::UserGroups> customGroupsByUser(skype::ISkype& skype) {
    std::map<std::string, core::UserGroups> groupsByUser;
    const auto groups = skype.groups();
    // Group positions count from 1, so three groups are visited as 3, 2, 1, and that is also the
    // order of the names in a user's list.
    for (int32_t index = groups.count(); index >= 1; --index) {
        const auto& group = groups.item(index);
        if (group->type() != skype::GroupType::CustomGroup)
            continue;
        const auto name = group->displayName();
        for (const auto& user : group->users())
            groupsByUser[user->handle()].push_back(name);
    }
    return groupsByUser;
}

void addGroups(skype::ISkype& skype, core::Participants& participants) {
    const auto groupsByUser = customGroupsByUser(skype);
    // A copy, so adding to the participants inside the loop cannot disturb the iteration.
    const auto others = participants.others();
    for (auto participant : others) {
        const auto groups = groupsByUser.find(participant.identifier);
        if (groups == groupsByUser.end())
            continue;
        participant.groups = groups->second;
        participants.add(std::move(participant));
    }
}

[[nodiscard]] core::Participants askSkype(skype::ISkype& skype, const std::vector<int32_t>& callIds) {
    core::Participants participants;
    const auto ownHandle = skype.currentUserHandle();
    for (const auto callId : callIds)
        addCallPeople(skype, callId, ownHandle, participants);
    // Must follow the loop over the calls, since groups are looked up just for people already
    // added.
    addGroups(skype, participants);
    participants.setOwnUser(ownHandle, skype.currentUserFullName());
    return participants;
}

} // namespace

core::Participants callParticipants(skype::ISkype& skype, const std::vector<int32_t>& callIds,
                                    const core::Participant& firstPartner) {
    try {
        return askSkype(skype, callIds);
    } catch (const std::exception& error) {
        // Whatever askSkype had collected is lost with its local result, so the answer is either
        // complete or the first partner alone.
        runtime::logError("cannot read the participants of the recorded call: %s", error.what());
    }
    core::Participants participants;
    participants.add(firstPartner);
    return participants;
}

} // namespace recording
