/*
 * Loads a zip package into memory as a list of named parts, in the order the zip directory lists
 * them, and writes it back by building a fresh archive in a memory buffer and replacing the file
 * with it. Load reads each file entry through libzip under a per-part and a total size limit, and
 * refuses duplicate names. Save lines up pointers to the package's own bytes, lets replacement
 * parts take the place of same-named ones, and hands the list to BuildZip. Failures are reported
 * as a refused Status.
 */
#include "platform/xlsx/xlsx_package.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <set>

#include "platform/system/file_io.h"

namespace platform::xlsx {
namespace {

// A workbook of ours is a few hundred kilobytes; anything near this is not one, or is a zip bomb.
constexpr zip_uint64_t kLargestPart = 64u << 20;
// Caps the sum of the sizes the zip directory states for all parts, checked as each part is
// counted; four parts of exactly 64 MiB pass, and a fifth brings the total to 320 MiB and is
// refused.
constexpr zip_uint64_t kLargestPackage = 256u << 20;

// Lets a unique_ptr own an archive opened for reading; zip_discard closes it without writing
// anything back.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// Turns the error code zip_open reports into libzip's message, through a temporary zip_error_t
// that is released before returning.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Reads one entry of exactly the size the directory gives. Status is only written on failure, so
// callers pass one already set to Ok; on a short read the zero-filled buffer is still returned
// alongside the refusal.
std::string ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, Status& status) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) {
        status = Status::Refused(std::string("unreadable zip entry: ") + zip_strerror(archive));
        return {};
    }
    std::string bytes(size, '\0');
    // An empty entry skips zip_fread, so got stays 0 and matches the size.
    zip_int64_t got = size == 0 ? 0 : zip_fread(file, bytes.data(), size);
    zip_fclose(file);
    if (got < 0 || static_cast<zip_uint64_t>(got) != size) {
        status = Status::Refused("a zip entry is shorter than its directory says");
    }
    return bytes;
}

using PartList = std::vector<std::pair<const std::string*, const std::string*>>;

// Builds a zip archive in memory from the part list and returns its bytes, or an empty string with
// status refused. The part sources borrow the bytes the pointers name (freep is 0), and libzip
// reads them when zip_close writes the archive, so every pointed-to string must live until this
// returns.
std::string BuildZip(const PartList& parts, Status& status) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty growable buffer source; ZIP_TRUNCATE below opens it as a new, empty archive.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) {
        status = Status::Refused(zip_error_strerror(&error));
        zip_error_fini(&error);
        return {};
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        status = Status::Refused(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(buffer);
        return {};
    }
    zip_error_fini(&error);
    // The archive frees its source on close; the bytes are read from it afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* data = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
        const zip_int64_t index =
            data == nullptr ? -1 : zip_file_add(archive, name->c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0 && data != nullptr) zip_source_free(data);  // the archive did not take it
        // libzip deflates at zlib's best compression unless told otherwise; zlib's own default level
        // is several times faster on sheet XML, for files a few percent larger.
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) < 0) {
            status = Status::Refused(std::string("cannot add ") + *name + ": " + zip_strerror(archive));
            zip_discard(archive);
            zip_source_free(buffer);
            return {};
        }
    }
    // zip_close is where the entries are compressed and written into the buffer.
    if (zip_close(archive) < 0) {
        status = Status::Refused(std::string("cannot build the package: ") + zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    std::string bytes;
    // The buffer is reopened for reading to copy the finished archive out: seek to the end to
    // learn its size, back to the start, then read it all; a short read clears the bytes, which is
    // then reported as an empty package.
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            if (zip_source_read(buffer, bytes.data(), bytes.size()) != size) bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (bytes.empty()) status = Status::Refused("the package came out empty");
    return bytes;
}

}  // namespace

// On any refusal `into` is left as it was, since parts are gathered in a local Package that is
// moved in only at the end.
Status Package::Load(const std::string& path, Package& into) {
    int code = 0;
    ZipHandle archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) return Status::Refused(path + " is not a workbook package: " + ZipErrorText(code));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    Package package;
    std::set<std::string> seen;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            return Status::Refused(path + ": unreadable zip directory");
        }
        std::string name = stat.name;
        if (name.empty() || name.back() == '/') continue;  // folders are not parts
        if (!seen.insert(name).second)
            return Status::Refused(path + ": the part " + name + " is stored twice");
        // The total is added before the check, so the part that crosses the package limit is
        // refused before it is read.
        total += stat.size;
        if (stat.size > kLargestPart || total > kLargestPackage) {
            return Status::Refused(path + ": too large for a workbook");
        }
        Status status = Status::Ok();
        std::string bytes = ReadEntry(archive.get(), static_cast<zip_uint64_t>(i), stat.size, status);
        if (!status) return Status::Refused(path + ": " + status.why());
        package.parts_.emplace_back(std::move(name), std::move(bytes));
    }
    into = std::move(package);
    return Status::Ok();
}

Status Package::Save(const std::string& path) const { return Save(path, {}); }

// A part whose name matches a replacement keeps its position but takes the replacement's bytes;
// other replacements are appended in the order given. Only pointers are gathered, so neither the
// package's parts nor `replaced` are copied before BuildZip reads them.
Status Package::Save(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& replaced) const {
    PartList parts;
    for (const auto& [name, bytes] : parts_) parts.emplace_back(&name, &bytes);
    for (const auto& [name, bytes] : replaced) {
        const auto own =
            std::find_if(parts.begin(), parts.end(), [&](const auto& part) { return *part.first == name; });
        if (own != parts.end())
            own->second = &bytes;
        else
            parts.emplace_back(&name, &bytes);
    }
    Status status = Status::Ok();
    const std::string bytes = BuildZip(parts, status);
    if (!status) return status;
    return ReplaceFile(path, bytes);
}

// Linear search in stored order; the pointer returned stays valid until a Put appends a part,
// which may reallocate the vector, or the package is reassigned.
const std::string* Package::Find(const std::string& name) const {
    for (const auto& part : parts_) {
        if (part.first == name) return &part.second;
    }
    return nullptr;
}

void Package::Put(const std::string& name, std::string bytes) {
    for (auto& part : parts_) {
        if (part.first == name) {
            part.second = std::move(bytes);
            return;
        }
    }
    parts_.emplace_back(name, std::move(bytes));
}

std::vector<std::string> Package::Names() const {
    std::vector<std::string> names;
    for (const auto& part : parts_) names.push_back(part.first);
    return names;
}

// The qualified call reaches the platform-wide ReplaceFile; unqualified, the name would resolve to
// this function itself. Its failure text becomes the refusal.
Status ReplaceFile(const std::string& path, const std::string& bytes) {
    const FileWrite written = platform::ReplaceFile(path, bytes);
    return written ? Status::Ok() : Status::Refused(written.why);
}

}  // namespace platform::xlsx
