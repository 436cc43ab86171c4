#include "mailbox/ModifiedUtf7.h"

#include "runtime/pruntime_error.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace mailbox {
namespace {

// Base64 with "," in place of "/", and no padding.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

bool standsForItself(char32_t character) {
    return character >= 0x20 && character <= 0x7e;
}

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xdc00 && unit <= 0xdfff;
}

[[noreturn]] void notUtf8(size_t at) {
    throw runtime::pruntime_error(
        runtime::formatText("The folder name is not valid UTF-8 at byte %zu", at + 1));
}

[[noreturn]] void notModifiedUtf7(std::string_view name, const char* reason) {
    throw runtime::pruntime_error(
        runtime::formatText("The folder name '%.*s' is not valid modified UTF-7: %s",
                            static_cast<int>(name.size()), name.data(), reason));
}

// The first byte of a multi-byte UTF-8 sequence: how many bytes follow and the smallest value it may carry.
struct utf8_lead {
    unsigned char mask;
    unsigned char pattern;
    size_t following;
    char32_t smallest;
};

constexpr utf8_lead utf8Leads[] = {{0xe0, 0xc0, 1, 0x80}, {0xf0, 0xe0, 2, 0x800}, {0xf8, 0xf0, 3, 0x10000}};

// Reads one character of UTF-8 and moves past it; overlong forms, surrogates and truncated sequences are
// refused.
char32_t nextCharacter(std::string_view text, size_t& at) {
    const size_t start = at;
    const auto first = static_cast<unsigned char>(text[at++]);
    if (first < 0x80)
        return first;
    const auto* lead =
        std::find_if(std::begin(utf8Leads), std::end(utf8Leads),
                     [first](const utf8_lead& row) { return (first & row.mask) == row.pattern; });
    if (lead == std::end(utf8Leads))
        notUtf8(start);
    char32_t value = first & static_cast<unsigned char>(~lead->mask);
    for (size_t following = lead->following; following > 0; --following, ++at) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80)
            notUtf8(start);
        value = (value << 6) | (static_cast<unsigned char>(text[at]) & 0x3f);
    }
    if (value < lead->smallest || value > 0x10ffff || isHighSurrogate(value) || isLowSurrogate(value))
        notUtf8(start);
    return value;
}

void appendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
        return;
    }
    const size_t following = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
    out += static_cast<char>(utf8Leads[following - 1].pattern | (character >> (6 * following)));
    for (int shift = 6 * (static_cast<int>(following) - 1); shift >= 0; shift -= 6)
        out += static_cast<char>(0x80 | ((character >> shift) & 0x3f));
}

void appendUtf16(std::u16string& units, char32_t character) {
    if (character < 0x10000) {
        units += static_cast<char16_t>(character);
        return;
    }
    const char32_t offset = character - 0x10000;
    units += static_cast<char16_t>(0xd800 + (offset >> 10));
    units += static_cast<char16_t>(0xdc00 + (offset & 0x3ff));
}

// The units as big-endian UTF-16 in base64, between "&" and "-".
void appendShifted(std::string& out, std::u16string_view units) {
    out += '&';
    uint32_t bits = 0;
    int pending = 0;
    for (const char16_t unit : units) {
        bits = (bits << 16) | unit;
        for (pending += 16; pending >= 6;) {
            pending -= 6;
            out += alphabet[(bits >> pending) & 0x3f];
        }
    }
    if (pending > 0)
        out += alphabet[(bits << (6 - pending)) & 0x3f];
    out += '-';
}

std::u16string unitsOf(std::string_view run, std::string_view name) {
    std::u16string units;
    uint32_t bits = 0;
    int pending = 0;
    for (const char digit : run) {
        const size_t value = alphabet.find(digit);
        if (value == std::string_view::npos)
            notModifiedUtf7(name, "an encoded part holds a character outside its alphabet");
        bits = (bits << 6) | static_cast<uint32_t>(value);
        pending += 6;
        if (pending >= 16) {
            pending -= 16;
            units += static_cast<char16_t>((bits >> pending) & 0xffff);
        }
    }
    if (pending >= 6 || (bits & ((1U << pending) - 1)) != 0)
        notModifiedUtf7(name, "an encoded part ends in the middle of a character");
    return units;
}

// The characters of one encoded part, the base64 text between "&" and "-".
void appendUnshifted(std::string& out, std::string_view run, std::string_view name) {
    const std::u16string units = unitsOf(run, name);
    for (size_t at = 0; at < units.size(); ++at) {
        char32_t character = units[at];
        if (isHighSurrogate(character) && at + 1 < units.size() && isLowSurrogate(units[at + 1]))
            character = 0x10000 + ((character - 0xd800) << 10) + (units[++at] - 0xdc00);
        else if (isHighSurrogate(character) || isLowSurrogate(character))
            notModifiedUtf7(name, "an encoded part holds half a surrogate pair");
        if (standsForItself(character))
            notModifiedUtf7(name, "an encoded part holds printable ASCII");
        appendUtf8(out, character);
    }
}

} // namespace

std::string encodeModifiedUtf7(std::string_view utf8) {
    std::string out;
    std::u16string shifted;
    for (size_t at = 0; at < utf8.size();) {
        const char32_t character = nextCharacter(utf8, at);
        if (!standsForItself(character)) {
            appendUtf16(shifted, character);
            continue;
        }
        if (!shifted.empty())
            appendShifted(out, shifted);
        shifted.clear();
        out += character == '&' ? "&-" : std::string(1, static_cast<char>(character));
    }
    if (!shifted.empty())
        appendShifted(out, shifted);
    return out;
}

std::string decodeModifiedUtf7(std::string_view encoded) {
    std::string out;
    for (size_t at = 0; at < encoded.size(); ++at) {
        const char next = encoded[at];
        if (!standsForItself(static_cast<unsigned char>(next)))
            notModifiedUtf7(encoded, "it holds a byte outside printable ASCII");
        if (next != '&') {
            out += next;
            continue;
        }
        const size_t end = encoded.find('-', at + 1);
        if (end == std::string_view::npos)
            notModifiedUtf7(encoded, "an encoded part lacks its closing '-'");
        const std::string_view run = encoded.substr(at + 1, end - at - 1);
        if (run.empty())
            out += '&';
        else
            appendUnshifted(out, run, encoded);
        at = end;
    }
    return out;
}

} // namespace mailbox
