#include "skype/CSkypeListRequest.h"

#include "skype/ReplyText.h"
#include "skype/SkypeApiHandler.h"

#include <memory>

namespace skype {

CSkypeListRequest::CSkypeListRequest(std::string command, RequestMode mode, std::string_view separators,
                                     std::string replyPrefix)
    : CSkypeRequest(std::move(command), mode, std::move(replyPrefix)), separators_(separators) {}

std::vector<std::string> CSkypeListRequest::execute(SkypeApiHandler& handler, std::string command,
                                                    RequestMode mode, std::string_view separators,
                                                    std::string replyPrefix) {
    const auto request =
        std::make_shared<CSkypeListRequest>(std::move(command), mode, separators, std::move(replyPrefix));
    handler.execute(request);
    return request->items();
}

bool CSkypeListRequest::parse(std::string_view line) {
    items_.clear();
    const auto at = line.find(replyPrefix());
    if (at == std::string_view::npos)
        return false;
    items_ = splitList(line.substr(at + replyPrefix().size()), separators_);
    return true;
}

} // namespace skype
