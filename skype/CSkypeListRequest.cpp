#include "skype/CSkypeListRequest.h"

#include "skype/ReplyText.h"
#include "skype/SkypeApiHandler.h"

#include <memory>

namespace skype {

CSkypeListRequest::CSkypeListRequest(std::string command, RequestMode mode, char separator,
                                     std::string replyPrefix)
    : CSkypeRequest(std::move(command), mode, std::move(replyPrefix)), separator_(separator) {}

std::vector<std::string> CSkypeListRequest::execute(SkypeApiHandler& handler, std::string command,
                                                    RequestMode mode, char separator,
                                                    std::string replyPrefix) {
    const auto request =
        std::make_shared<CSkypeListRequest>(std::move(command), mode, separator, std::move(replyPrefix));
    handler.execute(request);
    return request->items();
}

bool CSkypeListRequest::parse(std::string_view line) {
    items_.clear();
    const auto at = line.find(replyPrefix());
    if (at == std::string_view::npos)
        return false;
    // The search for the next separator starts one character on, so the blank that follows the prefix
    // of a space-separated list does not count as an empty first piece.
    for (auto start = at + replyPrefix().size(); start < line.size();) {
        const auto next = line.find(separator_, start + 1);
        const auto piece =
            trimSpaces(line.substr(start, next == std::string_view::npos ? next : next - start));
        if (!piece.empty())
            items_.emplace_back(piece);
        if (next == std::string_view::npos)
            break;
        start = next + 1;
    }
    return true;
}

} // namespace skype
