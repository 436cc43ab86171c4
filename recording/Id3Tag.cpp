/*
 * Builds an ID3v2 tag with LAME and puts it at the front of an MP3 file in place of the earlier
 * one. The new tag and the audio after the old tag are written to a temporary file in the same
 * folder, which is then renamed over the original. Until that rename the original is only read, so
 * an error before it leaves the recording as it was. A file that already carries the identical tag
 * is not touched.
 */
#include "recording/Id3Tag.h"

#include "recording/mp3_duration.h"
#include "runtime/charset.h"
#include "runtime/pruntime_error.h"

#include <lame/lame.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace recording {

namespace {

using LameFlags = std::unique_ptr<lame_global_flags, decltype(&lame_close)>;

// LAME's UTF-16 texts start with a byte-order mark and end in a zero.
std::vector<unsigned short> utf16(const std::string& text) {
    std::vector<unsigned short> units{0xFEFF};
    for (const wchar_t character : runtime::fromUtf8(text)) {
        const auto code = static_cast<uint32_t>(character);
        if (code < 0x10000) {
            units.push_back(static_cast<unsigned short>(code));
        } else {
            // Characters beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which gives 0xD83D and 0xDE00.
            units.push_back(static_cast<unsigned short>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
    units.push_back(0);
    return units;
}

void check(int result, const char* function) {
    if (result != 0)
        throw runtime::pruntime_error(runtime::formatText("%s failed: %d", function, result));
}

void setText(lame_global_flags* flags, const char* frame, const std::string& text) {
    // An empty text sets no frame.
    if (!text.empty())
        check(id3tag_set_textinfo_utf16(flags, frame, utf16(text).data()), "id3tag_set_textinfo_utf16");
}

runtime::pruntime_error fileError(const char* what, const std::filesystem::path& file) {
    return runtime::pruntime_error(
        runtime::formatText("%s '%s': %s", what, file.c_str(), std::strerror(errno)));
}

// A file beside the recording that takes its place on commit and is removed when dropped before.
class Replacement {
public:
    explicit Replacement(const std::filesystem::path& original) : original_(original) {
        // The file must be in the original's folder because a rename cannot cross file systems.
        // mkostemp replaces the X characters in this string with the name it chose.
        std::string name =
            (original.parent_path() / ("." + original.filename().string() + ".XXXXXX")).string();
        descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ < 0)
            throw fileError("cannot create a file beside", original);
        // Set only after the file exists, so the destructor does not unlink a name that was never
        // created.
        path_ = name;
    }
    ~Replacement() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void write(std::span<const char> data) {
        while (!data.empty()) {
            // A write may take fewer bytes than offered or be interrupted by a signal, so the loop
            // goes on with the rest.
            const ssize_t written = ::write(descriptor_, data.data(), data.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                fail("cannot write");
            data = data.subspan(static_cast<size_t>(written));
        }
    }

    // Flushed to disk before the rename, so that a crash leaves either file whole.
    void commit(mode_t mode) {
        // mkostemp creates the file for its owner alone, so the original's mode has to be put
        // back.
        if (::fchmod(descriptor_, mode) != 0)
            fail("cannot set the mode of");
        if (::fsync(descriptor_) != 0)
            fail("cannot write");
        // The descriptor is given up before closing, so that the destructor does not close it a
        // second time when close reports an error.
        const int descriptor = std::exchange(descriptor_, -1);
        if (::close(descriptor) != 0)
            fail("cannot write");
        if (::rename(path_.c_str(), original_.c_str()) != 0)
            fail("cannot replace");
        // The temporary name is gone after the rename; an empty path tells the destructor that
        // nothing is left to remove.
        path_.clear();
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw fileError(what, path_.empty() ? original_ : path_);
    }

    std::filesystem::path original_;
    std::filesystem::path path_;
    int descriptor_ = -1;
};

mode_t modeOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        throw fileError("cannot read", file);
    // Keeps the permission, set-id and sticky bits and drops the file type.
    return status.st_mode & 07777;
}

} // namespace

std::vector<uint8_t> Id3Tag::bytes() const {
    const LameFlags flags(lame_init(), &lame_close);
    if (!flags)
        throw runtime::pruntime_error("lame_init failed");
    id3tag_init(flags.get());
    id3tag_v2_only(flags.get());
    // Without padding the tag is as long as its frames need, which lets writeTo compare it byte
    // for byte with the one in the file.
    id3tag_set_pad(flags.get(), 0);
    setText(flags.get(), "TIT2", title);
    setText(flags.get(), "TPE1", artist);
    setText(flags.get(), "TALB", album);
    setText(flags.get(), "TDRC", recordingTime);
    if (lengthMs)
        setText(flags.get(), "TLEN", std::to_string(*lengthMs));
    setText(flags.get(), "TRCK", track);
    // LAME names itself here; the program that recorded the call takes its place.
    setText(flags.get(), "TSSE", encoder);
    if (!comment.empty())
        check(id3tag_set_comment_utf16(flags.get(), "eng", utf16({}).data(), utf16(comment).data()),
              "id3tag_set_comment_utf16");
    // The first call has no buffer and just returns the size needed; the second fills the tag.
    std::vector<uint8_t> tag(lame_get_id3v2_tag(flags.get(), nullptr, 0));
    if (tag.empty() || lame_get_id3v2_tag(flags.get(), tag.data(), tag.size()) != tag.size())
        throw runtime::pruntime_error("lame_get_id3v2_tag failed");
    return tag;
}

void Id3Tag::writeTo(const std::filesystem::path& file) const {
    const std::vector<uint8_t> tag = bytes();
    std::ifstream input(file, std::ios::binary | std::ios::ate);
    if (!input)
        throw fileError("cannot read", file);
    // The file was opened at its end, so this position is its size.
    const int64_t size = input.tellg();
    const int64_t earlier = id3v2Length(input);
    if (earlier > size)
        throw runtime::pruntime_error(
            runtime::formatText("the ID3v2 tag of '%s' is longer than the file", file.c_str()));
    std::vector<char> buffer(static_cast<size_t>(earlier));
    // Clears any end-of-file or failure state from the earlier reading, which would make the seek
    // and the read fail.
    input.clear();
    input.seekg(0);
    if (!input.read(buffer.data(), earlier))
        throw fileError("cannot read", file);
    // A recording looked at again, as the history export does, is not rewritten for the same tag.
    if (buffer.size() == tag.size() && std::memcmp(buffer.data(), tag.data(), tag.size()) == 0)
        return;
    const mode_t mode = modeOf(file);
    Replacement replacement(file);
    replacement.write(std::span(reinterpret_cast<const char*>(tag.data()), tag.size()));
    // The input now stands right after the old tag, so the rest is copied in pieces of 262,144
    // bytes. The last one is usually short: its read fails but still delivers bytes, as with
    // 600,000 bytes, where the third piece has 75,712.
    buffer.resize(1 << 18);
    while (input.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || input.gcount() > 0)
        replacement.write(std::span(buffer.data(), static_cast<size_t>(input.gcount())));
    // A read error ends the loop just as the end of the file does, and committing then would
    // replace the recording with a truncated one.
    if (input.bad())
        throw fileError("cannot read", file);
    replacement.commit(mode);
}

} // namespace recording
