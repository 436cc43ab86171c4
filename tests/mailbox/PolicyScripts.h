#pragma once

#include "mailbox/ImapClient.h"
#include "tests/support/ScriptedImapServer.h"

#include <gtest/gtest.h>

#include <string>

namespace mailbox_testing {

inline constexpr const char* greeting = "S: * OK [CAPABILITY IMAP4rev1 UIDPLUS AUTH=XOAUTH2] ready";
// Starts the session logged in, for scripts about what comes after the login.
inline constexpr const char* preauthGreeting = "S: * PREAUTH [CAPABILITY IMAP4rev1 UIDPLUS] ready";
inline constexpr const char* invalidCredentials =
    "Invalid user name or password.\nPlease enter valid credentials for selected mail server.";

// One row of a policy's login-error table: what the server answers to LOGIN, what the user is shown.
struct phrase_case {
    const char* name;
    std::string serverAnswer; // the tagged answer after "{tag} "
    std::string message;      // empty: the error text passes unchanged
};

inline void PrintTo(const phrase_case& row, std::ostream* out) {
    *out << row.name;
}

inline mailbox::imap_endpoint endpointOf(const testing_support::ScriptedImapServer& server) {
    return {server.host(), server.port(), false, {}};
}

// The client's error report after the scripted server refused a LOGIN with the answer.
inline std::string refusedLoginError(const std::string& serverAnswer) {
    testing_support::ScriptedImapServer server({greeting, "C: {tag} LOGIN {*}", "S: {tag} " + serverAnswer});
    mailbox::ImapClient client;
    EXPECT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    EXPECT_FALSE(client.login("someone", "secret"));
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
    return client.lastError();
}

// The login as the worker makes it on every connection: the folders made sure of, listed, and a first NOOP.
inline testing_support::ScriptedImapServer::script loggedIn() {
    return {greeting,
            "C: {tag} LOGIN {*}",
            "S: {tag} OK logged in",
            "C: {tag} CREATE {*}",
            "S: {tag} OK created",
            "C: {tag} CREATE {*}",
            "S: {tag} OK created",
            "C: {tag} LIST {*}",
            "S: {tag} OK listed",
            "C: {tag} NOOP",
            "S: {tag} OK done"};
}

// A script followed by more lines.
inline testing_support::ScriptedImapServer::script
then(testing_support::ScriptedImapServer::script lines,
     const testing_support::ScriptedImapServer::script& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The login and the checks before a chat's APPEND, as the worker sends them on every connection.
inline testing_support::ScriptedImapServer::script upToTheSave() {
    return then(loggedIn(), {"C: {tag} NOOP", "S: {tag} OK done"});
}

} // namespace mailbox_testing
