#include "mailbox/LoginErrorPhrases.h"

#include <algorithm>
#include <string>

namespace mailbox {

const login_error_row* findLoginErrorRow(std::string_view text, std::span<const login_error_row> rows) {
    for (const login_error_row& row : rows) {
        if (std::ranges::any_of(row.phrases,
                                [text](std::string_view phrase) { return text.find(phrase) != text.npos; }))
            return &row;
    }
    return nullptr;
}

std::string translateByPhrases(std::string_view text, std::span<const login_error_row> rows) {
    const login_error_row* row = findLoginErrorRow(text, rows);
    return std::string(row != nullptr ? row->message : text);
}

} // namespace mailbox
