#include "runtime/charset.h"

#include "runtime/pruntime_error.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace runtime {

namespace {

// wchar_t holds UTF-32 here. The UTF-32 converters refuse surrogates and values past U+10FFFF, which
// glibc's "WCHAR_T" passes through into invalid output.
static_assert(sizeof(wchar_t) == 4);
constexpr const char* wideCharset = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
constexpr const char* utf8Charset = "UTF-8";

// One iconv conversion. Where the input is malformed or the target cannot hold a character, one input
// unit is skipped and the replacement written instead: "//TRANSLIT" does not do this reliably.
class iconv_converter {
public:
    iconv_converter(const char* from, const char* to, size_t inputUnit, std::string replacement)
        : handle_(::iconv_open(to, from)), inputUnit_(inputUnit), replacement_(std::move(replacement)) {
        if (handle_ == invalidHandle())
            throw pruntime_error(
                formatText("cannot convert from %s to %s: %s", from, to, std::strerror(errno)));
    }
    ~iconv_converter() { ::iconv_close(handle_); }
    iconv_converter(const iconv_converter&) = delete;
    iconv_converter& operator=(const iconv_converter&) = delete;

    [[nodiscard]] std::string convert(std::string_view input) {
        std::string out(input.size() + 16, '\0');
        size_t written = 0;
        // iconv does not write through its input pointer; its signature merely lacks the const.
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        for (;;) {
            char* outPosition = out.data() + written;
            size_t outLeft = out.size() - written;
            const bool flushing = inLeft == 0;
            const size_t result = flushing ? ::iconv(handle_, nullptr, nullptr, &outPosition, &outLeft)
                                           : ::iconv(handle_, &in, &inLeft, &outPosition, &outLeft);
            written = static_cast<size_t>(outPosition - out.data());
            if (result != static_cast<size_t>(-1)) {
                if (flushing)
                    break;
            } else if (errno == E2BIG) {
                out.resize(out.size() * 2);
            } else if ((errno == EILSEQ || errno == EINVAL) && !flushing) {
                const size_t skip = std::min(inputUnit_, inLeft);
                in += skip;
                inLeft -= skip;
                appendReplacement(out, written);
            } else {
                throw pruntime_error(formatText("character conversion failed: %s", std::strerror(errno)));
            }
        }
        out.resize(written);
        return out;
    }

private:
    static iconv_t invalidHandle() { return reinterpret_cast<iconv_t>(-1); }

    void appendReplacement(std::string& out, size_t& written) const {
        if (out.size() - written < replacement_.size())
            out.resize(out.size() * 2 + replacement_.size());
        std::memcpy(out.data() + written, replacement_.data(), replacement_.size());
        written += replacement_.size();
    }

    iconv_t handle_;
    size_t inputUnit_;
    std::string replacement_;
};

std::string_view wideBytes(std::wstring_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

std::string fromWide(std::wstring_view text, const char* charset) {
    return iconv_converter(wideCharset, charset, sizeof(wchar_t), "?").convert(wideBytes(text));
}

} // namespace

std::string toUtf8(std::wstring_view text) {
    return fromWide(text, utf8Charset);
}

std::wstring fromUtf8(std::string_view text) {
    constexpr std::wstring_view replacement = L"?";
    const std::string bytes =
        iconv_converter(utf8Charset, wideCharset, 1, std::string(wideBytes(replacement))).convert(text);
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
    return wide;
}

std::string toAnsi(std::wstring_view text) {
    return fromWide(text, ::nl_langinfo(CODESET));
}

std::string utf8ToAnsi(std::string_view text) {
    return toAnsi(fromUtf8(text));
}

} // namespace runtime
