#include "skype/CSkypeRequest.h"

#include "runtime/pruntime_error.h"

namespace skype {
namespace {

[[nodiscard]] std::string_view modeWord(RequestMode mode) {
    switch (mode) {
    case RequestMode::Get:
        return "GET ";
    case RequestMode::Search:
        return "SEARCH ";
    case RequestMode::Raw:
        break;
    }
    return {};
}

} // namespace

CSkypeRequest::CSkypeRequest(std::string command, RequestMode mode, std::string replyPrefix)
    : command_(std::move(command)), mode_(mode),
      replyPrefix_(replyPrefix.empty() ? command_ : std::move(replyPrefix)) {
    if (command_.find('\0') != std::string::npos)
        throw runtime::pruntime_error(
            runtime::formatText("invalid character in Skype command '%s'", command_.c_str()));
}

std::string CSkypeRequest::line() const {
    const std::string withoutId = std::string(modeWord(mode_)) + command_;
    return id_.empty() ? withoutId : id_ + ' ' + withoutId;
}

bool CSkypeRequest::isAnsweredBy(std::string_view line) const {
    return !id_.empty() && line.starts_with(id_) && (line.size() == id_.size() || line[id_.size()] == ' ');
}

void CSkypeRequest::complete() {
    done_.release();
}

void CSkypeRequest::abandon() {
    abandoned_ = true;
    done_.release();
}

} // namespace skype
