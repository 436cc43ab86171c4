#include "skype/CommandValue.h"

#include <gtest/gtest.h>

#include <string>

namespace skype {
namespace {

TEST(CommandValueTest, IdentifiersPassUnchanged) {
    for (const std::string value : {"#me/$bob;1", "bob", "Café ☕", "", "a \"quoted\" word"})
        EXPECT_EQ(commandValue(value), value);
}

TEST(CommandValueTest, LineBreaksAndZeroBytesAreRefused) {
    // Each would let a value end the command early or start another one.
    for (const std::string& value : {std::string("bob\nALTER CALL 5 END"), std::string("bob\r"),
                                     std::string("\n"), std::string("bob\0x", 5)}) {
        EXPECT_THROW((void)commandValue(value), std::runtime_error);
        EXPECT_THROW((void)quotedValue(value), std::runtime_error);
    }
    try {
        (void)commandValue("#me/$bob;1\nCHATMESSAGE #me/$bob;1 hi");
        FAIL() << "accepted";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "invalid character in Skype command value");
    }
}

TEST(CommandValueTest, QuotedValuesAreQuotedAndMayNotCloseTheQuotes) {
    EXPECT_EQ(quotedValue("Save chat"), "\"Save chat\"");
    EXPECT_EQ(quotedValue(""), "\"\"");
    EXPECT_EQ(quotedValue("/opt/Varnolt/icon ☕.png"), "\"/opt/Varnolt/icon ☕.png\"");
    EXPECT_THROW((void)quotedValue("Save\" ENABLED false"), std::runtime_error);
}

} // namespace
} // namespace skype
