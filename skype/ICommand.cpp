#include "skype/ICommand.h"

#include "runtime/charset.h"

namespace skype {

std::wstring ICommand::wideLine() const {
    return runtime::fromUtf8(line_);
}

std::wstring ICommand::wideCommandLine() const {
    return runtime::fromUtf8(commandLine_);
}

} // namespace skype
