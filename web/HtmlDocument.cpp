#include "web/HtmlDocument.h"

#include "runtime/pruntime_error.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <limits>

namespace web {
namespace {

xmlNode* findBody(xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "body") == 0)
            return node;
        if (xmlNode* inside = findBody(node->children))
            return inside;
    }
    return nullptr;
}

// libxml2 takes the length as an int.
int parserLength(const std::string& html) {
    if (html.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw runtime::pruntime_error("HtmlDocument: the page is too long to parse");
    return static_cast<int>(html.size());
}

} // namespace

struct HtmlDocument::Tree {
    explicit Tree(const std::string& html)
        : document(htmlReadMemory(html.data(), parserLength(html), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                      HTML_PARSE_NONET)) {}
    ~Tree() { xmlFreeDoc(document); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    htmlDocPtr document;
};

HtmlDocument::HtmlDocument(const std::string& html) : tree_(std::make_unique<Tree>(html)) {}

HtmlDocument::~HtmlDocument() = default;
HtmlDocument::HtmlDocument(HtmlDocument&&) noexcept = default;
HtmlDocument& HtmlDocument::operator=(HtmlDocument&&) noexcept = default;

std::string HtmlDocument::bodyText() const {
    if (tree_->document == nullptr)
        return {};
    xmlNode* body = findBody(xmlDocGetRootElement(tree_->document));
    if (body == nullptr)
        return {};
    xmlChar* text = xmlNodeGetContent(body);
    std::string copy = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return copy;
}

} // namespace web
