#include "ui/ProblemReport.h"

#include "runtime/product.h"
#include "runtime/pruntime_error.h"
#include "ui/ChildProgram.h"

namespace ui {

ProblemReport::ProblemReport(std::filesystem::path logFile) : logFile_(std::move(logFile)) {}

std::vector<std::string> ProblemReport::arguments() const {
    std::vector<std::string> arguments{"--subject", "Varnolt problem report",
                                       "--body",    "Please, write additional info here...",
                                       "--attach",  logFile_.string()};
    std::filesystem::path previous = logFile_;
    previous += ".old";
    std::error_code error;
    if (std::filesystem::exists(previous, error)) {
        arguments.push_back("--attach");
        arguments.push_back(previous.string());
    }
    arguments.push_back(runtime::product::supportAddress);
    return arguments;
}

void ProblemReport::send(QObject& owner, std::function<void(const std::string& error)> failed) const {
    ChildProgram* mailProgram = ChildProgram::start(program, arguments(), owner);
    if (!mailProgram)
        return;
    QObject::connect(mailProgram, &ChildProgram::ended, &owner, [failed = std::move(failed)](int status) {
        if (status != 0)
            failed(runtime::formatText("%s error %d", program, status));
    });
}

} // namespace ui
