#pragma once

#include <pocketsphinx.h>

namespace recording {

// PocketSphinx, loaded the first time a call is transcribed rather than with the program: it brings BLAS,
// LAPACK and the Fortran and OpenMP runtimes along, over a megabyte of memory that a program which never
// transcribes would carry all day.
struct PocketSphinxLibrary {
    decltype(&cmd_ln_init) cmdLnInit;
    decltype(&cmd_ln_free_r) cmdLnFree;
    decltype(&ps_args) args;
    decltype(&ps_init) init;
    decltype(&ps_free) free;
    decltype(&ps_start_utt) startUtt;
    decltype(&ps_process_raw) processRaw;
    decltype(&ps_get_in_speech) getInSpeech;
    decltype(&ps_end_utt) endUtt;
    decltype(&ps_get_hyp) getHyp;

    // Loads the library once; raises an error that says why it cannot be used, at every call.
    [[nodiscard]] static const PocketSphinxLibrary& instance();
};

} // namespace recording
