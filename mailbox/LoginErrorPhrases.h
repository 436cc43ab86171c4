#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace mailbox {

// One row of a provider's table of login-error phrases: any of the phrases selects the message.
struct login_error_row {
    std::vector<std::string_view> phrases;
    std::string_view message;
};

// The first row (in table order) with a phrase contained in the text, case-sensitively; null when none.
[[nodiscard]] const login_error_row* findLoginErrorRow(std::string_view text,
                                                       std::span<const login_error_row> rows);

// The message of the first matching row, or the text unchanged when no row matches.
[[nodiscard]] std::string translateByPhrases(std::string_view text, std::span<const login_error_row> rows);

} // namespace mailbox
