#include "recording/PocketSphinxLibrary.h"

#include "runtime/pruntime_error.h"

#include <dlfcn.h>

#include <optional>
#include <string>

namespace recording {
namespace {

// The Debian package's soname, the one the headers describe.
constexpr const char* libraryName = "libpocketsphinx.so.3";

class Loader {
public:
    Loader() {
        // Never closed: recognisers may run until the program ends.
        void* handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failure_ = ::dlerror();
            return;
        }
        // The command-line functions live in sphinxbase, which the library depends on; dlsym looks there too.
        library_.emplace(PocketSphinxLibrary{
            .cmdLnInit = symbol<decltype(&cmd_ln_init)>(handle, "cmd_ln_init"),
            .cmdLnFree = symbol<decltype(&cmd_ln_free_r)>(handle, "cmd_ln_free_r"),
            .args = symbol<decltype(&ps_args)>(handle, "ps_args"),
            .init = symbol<decltype(&ps_init)>(handle, "ps_init"),
            .free = symbol<decltype(&ps_free)>(handle, "ps_free"),
            .startUtt = symbol<decltype(&ps_start_utt)>(handle, "ps_start_utt"),
            .processRaw = symbol<decltype(&ps_process_raw)>(handle, "ps_process_raw"),
            .getInSpeech = symbol<decltype(&ps_get_in_speech)>(handle, "ps_get_in_speech"),
            .endUtt = symbol<decltype(&ps_end_utt)>(handle, "ps_end_utt"),
            .getHyp = symbol<decltype(&ps_get_hyp)>(handle, "ps_get_hyp"),
        });
        if (!failure_.empty())
            library_.reset();
    }

    [[nodiscard]] const PocketSphinxLibrary& library() const {
        if (!library_)
            throw runtime::pruntime_error("speech recognition is not available: " + failure_);
        return *library_;
    }

private:
    template <class Function> Function symbol(void* handle, const char* name) {
        void* found = ::dlsym(handle, name);
        if (!found && failure_.empty())
            failure_ = std::string(libraryName) + " has no " + name;
        return reinterpret_cast<Function>(found);
    }

    std::optional<PocketSphinxLibrary> library_;
    std::string failure_;
};

} // namespace

const PocketSphinxLibrary& PocketSphinxLibrary::instance() {
    static const Loader loader;
    return loader.library();
}

} // namespace recording
