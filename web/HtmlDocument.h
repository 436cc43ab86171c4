#pragma once

#include <memory>
#include <string>

namespace web {

// An HTML page as libxml2's forgiving HTML parser reads it; the parsed tree lives as long as this.
class HtmlDocument {
public:
    // Throws pruntime_error for a page longer than the parser can take.
    explicit HtmlDocument(const std::string& html);
    ~HtmlDocument();
    HtmlDocument(HtmlDocument&&) noexcept;
    HtmlDocument& operator=(HtmlDocument&&) noexcept;
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // The text of the body element in UTF-8, as a browser's innerText without the layout; empty when the
    // page has no body.
    [[nodiscard]] std::string bodyText() const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

} // namespace web
