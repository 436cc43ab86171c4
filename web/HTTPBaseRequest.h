#pragma once

#include "web/Internet.h"

#include <string>
#include <vector>

namespace web {

// What a request carries besides its address: the header list and the body.
class Internet::HTTPBaseRequest {
public:
    // A header entry is a complete line, or a name and a value joined by ": ".
    struct header {
        std::string name; // empty for a complete line
        std::string value;
    };

    virtual ~HTTPBaseRequest() = default;

    void addHeader(const std::string& line) { headers_.push_back({{}, line}); }
    void addHeader(const std::string& name, const std::string& value) { headers_.push_back({name, value}); }
    // Appended to the body.
    void setBody(const std::string& text) { body_ += text; }

protected:
    // Each entry as one line, with "Accept: */*" in place of any Accept entry or added when there is none.
    [[nodiscard]] std::vector<std::string> headerLines() const;

    std::vector<header> headers_;
    std::string body_;
};

} // namespace web
