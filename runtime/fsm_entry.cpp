#include "runtime/fsm_entry.h"

#include "runtime/pruntime_error.h"

namespace runtime {

void fsm_entry::add(std::unique_ptr<transition> added, final_clash clash) {
    if (!added->isFinal()) {
        conditions_.push_back(std::move(added));
        return;
    }
    if (!final_) {
        final_ = std::move(added);
        return;
    }
    if (clash == final_clash::fail)
        throw pruntime_error("static_fsm: final transition already defined");
}

fsm_id fsm_entry::dispatch(fsm_state& state, fsm_event& event) const {
    for (const auto& condition : conditions_) {
        if (condition->run(state, event))
            return condition->next();
    }
    if (!final_)
        return fsm_initial_state;
    final_->run(state, event);
    return final_->next();
}

} // namespace runtime
