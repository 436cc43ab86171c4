#include "skype/CSkypeStringRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace skype {
namespace {

TEST(CSkypeStringRequestTest, ParseTakesTheTextAfterThePrefix) {
    struct Row {
        const char* name;
        std::string prefix;
        std::string line;
        bool parsed;
        std::string value;
    };
    const Row rows[] = {
        {"value", "CALL 12 STATUS", "#7 CALL 12 STATUS INPROGRESS", true, "INPROGRESS"},
        {"spaces around", "CALL 12 STATUS", "#7 CALL 12 STATUS   INPROGRESS  ", true, "INPROGRESS"},
        {"words kept", "CHAT #a;1 TOPIC", "#2 CHAT #a;1 TOPIC Weekend  plans", true, "Weekend  plans"},
        {"empty value", "CHAT #a;1 TOPIC", "#2 CHAT #a;1 TOPIC ", true, ""},
        {"prefix at the end", "SKYPEVERSION", "#2 SKYPEVERSION", true, ""},
        {"only spaces trimmed", "CHAT #a;1 TOPIC", "#2 CHAT #a;1 TOPIC \tTab\t", true, "\tTab\t"},
        {"prefix of a raw reply", "CHAT", "#4 CHAT #me/$bob;1 STATUS DIALOG", true,
         "#me/$bob;1 STATUS DIALOG"},
        {"error reply", "CHAT #x;1 TOPIC", "#2 ERROR 105 Invalid chat name", false, ""},
        {"case matters", "CHAT", "#2 ERROR 105 Invalid chat name", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CSkypeStringRequest request("COMMAND", RequestMode::Get, row.prefix);
        EXPECT_EQ(request.parse(row.line), row.parsed);
        EXPECT_EQ(request.value(), row.value);
    }
}

} // namespace
} // namespace skype
