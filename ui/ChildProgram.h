#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;

namespace ui {

// A program started for the user, such as the mail program's draft or the file manager, which may run for
// as long as the user keeps it open: it is never waited for. Its end is heard on the owner's event loop;
// when the owner goes first the program is left running.
class ChildProgram : public QObject {
    Q_OBJECT
public:
    // Starts the program, searched on PATH and without a shell, so no argument is ever read as shell
    // syntax. Throws pruntime_error "Can't run <program>: <reason>" when it cannot start. The result,
    // owned by owner, reports the program's end; null when the end cannot be followed.
    static ChildProgram* start(const std::string& program, const std::vector<std::string>& arguments,
                               QObject& owner);

    ~ChildProgram() override;

signals:
    // The exit status, 128 plus the signal when one ended the program; the object goes afterwards.
    void ended(int status);

private:
    ChildProgram(pid_t child, int pidDescriptor, QObject& owner);
    void onEnded();

    pid_t child_;
    int pidDescriptor_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace ui
