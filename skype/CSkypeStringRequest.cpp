#include "skype/CSkypeStringRequest.h"

#include "skype/ReplyText.h"
#include "skype/SkypeApiHandler.h"

#include <memory>

namespace skype {

std::string CSkypeStringRequest::execute(SkypeApiHandler& handler, std::string command, RequestMode mode,
                                         std::string replyPrefix) {
    const auto request =
        std::make_shared<CSkypeStringRequest>(std::move(command), mode, std::move(replyPrefix));
    handler.execute(request);
    return request->value();
}

bool CSkypeStringRequest::parse(std::string_view line) {
    const auto at = line.find(replyPrefix());
    if (at == std::string_view::npos)
        return false;
    value_ = trimSpaces(line.substr(at + replyPrefix().size()));
    return true;
}

} // namespace skype
