#pragma once

#include "runtime/fsm_transition.h"

#include <memory>
#include <vector>

namespace runtime {

// The transitions of one (state, event) pair: conditions in the order added, at most one final.
class fsm_entry {
public:
    // A second final transition is a scheme error when given specifically; a wildcard one yields
    // to the final transition already there.
    enum class final_clash { fail, keep_existing };

    void add(std::unique_ptr<transition> added, final_clash clash);

    // Runs the first condition that passes, else the final transition. Returns the next-state value;
    // the initial state when nothing applied.
    [[nodiscard]] fsm_id dispatch(fsm_state& state, fsm_event& event) const;

private:
    std::vector<std::unique_ptr<transition>> conditions_;
    std::unique_ptr<transition> final_;
};

} // namespace runtime
