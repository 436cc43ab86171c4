#pragma once

#include <gmime/gmime.h>

#include <memory>

namespace mailbox {

// Owners of GMime's objects, for the files that work with GMime.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct FormatOptionsFree {
    void operator()(GMimeFormatOptions* options) const { g_mime_format_options_free(options); }
};

struct GFree {
    void operator()(char* text) const { g_free(text); }
};

// GMime keeps process-wide tables that it sets up once and never needs torn down before exit.
void initializeGmime();

} // namespace mailbox
