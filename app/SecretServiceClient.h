#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace app {

// A client of the freedesktop Secret Service (org.freedesktop.secrets) on the session bus, over a
// connection of its own and an encrypted session. Every operation ends by its deadline: each bus call gets
// the time left. A prompt (unlocking a keyring, creating the default one) waits for a person, who needs
// longer than a service: it moves the deadline to the prompt time from its start when that is later.
// Calls run on the caller's thread, one caller at a time.
class SecretServiceClient {
public:
    using attributes = std::map<std::string, std::string>;
    using clock = std::chrono::steady_clock;

    // The service, or the user asked through a prompt, did not answer before the deadline.
    class no_answer : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // Nobody answered a prompt within the prompt time; it has been dismissed.
    class unanswered_prompt : public no_answer {
    public:
        using no_answer::no_answer;
    };

    explicit SecretServiceClient(std::chrono::milliseconds promptTime);
    ~SecretServiceClient();
    SecretServiceClient(const SecretServiceClient&) = delete;
    SecretServiceClient& operator=(const SecretServiceClient&) = delete;

    // The secret of an item that has all these attributes, unlocked first when locked; nothing when no item
    // has them.
    [[nodiscard]] std::optional<std::string> find(const attributes& match, clock::time_point deadline);
    // Stores the secret in the collection behind the alias "default", created when there is none, replacing
    // the item with the same attributes there.
    void store(const std::string& label, const attributes& itemAttributes, const std::string& secret,
               clock::time_point deadline);
    // Deletes every item that has all these attributes.
    void remove(const attributes& match, clock::time_point deadline);

    // The connection and the encrypted session on it, while they last.
    struct session;

private:
    // Runs an operation on an open session. A failure other than silence drops the connection, so that the
    // next operation starts afresh.
    template <class Operation> auto withSession(clock::time_point deadline, Operation operation);

    std::chrono::milliseconds promptTime_;
    std::unique_ptr<session> session_;
};

} // namespace app
