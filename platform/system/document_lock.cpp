#include "platform/system/document_lock.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/system/file_io.h"

namespace platform {
namespace {

// A lock file is one short line; anything larger is none.
constexpr std::size_t kLargestLock = 64u << 10;
constexpr std::size_t kLockFields = 5;

std::string FirstLabelFolded(std::string_view host) {
    std::string label(host.substr(0, host.find('.')));
    for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return label;
}

// The document as a process's descriptor link names it: its folder resolved, the name as it is.
std::string CanonicalPath(const std::string& document) {
    const std::string target = SaveTarget(document);
    const std::string name = target.substr(target.rfind('/') + 1);
    char resolved[PATH_MAX];
    if (::realpath(FolderOf(target).c_str(), resolved) == nullptr) return target;
    const std::string folder(resolved);
    return (folder == "/" ? "" : folder) + "/" + name;
}

std::optional<uid_t> UserId(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    return found->pw_uid;
}

bool IsNumber(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

// One of the process's descriptors is the document, or the file a save replaced under its name,
// which the process still edits. Only the descriptors' names are read: looking at the files
// themselves could hang on a file system that no longer answers.
bool HoldsDocument(const std::string& process, const std::string& path) {
    const std::string fds = process + "/fd";
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(fds.c_str()), ::closedir);
    if (!folder) return false;
    const std::string replaced = path + " (deleted)";
    while (const dirent* entry = ::readdir(folder.get())) {
        if (!IsNumber(entry->d_name)) continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target);
        if (length <= 0) continue;
        const std::string_view named(target, static_cast<std::size_t>(length));
        if (named == path || named == replaced) return true;
    }
    return false;
}

// A process other than this one, of the user when one is given, holds the document open. A process
// of that user whose descriptors cannot be looked at may: it counts as holding it.
bool AnotherProcessHolds(const std::string& document, std::optional<uid_t> user) {
    const std::string path = CanonicalPath(document);
    const std::string self = std::to_string(::getpid());
    const std::unique_ptr<DIR, int (*)(DIR*)> processes(::opendir("/proc"), ::closedir);
    if (!processes) return true;  // nothing can be looked at: the lock stands
    while (const dirent* entry = ::readdir(processes.get())) {
        if (!IsNumber(entry->d_name) || self == entry->d_name) continue;
        const std::string process = std::string("/proc/") + entry->d_name;
        struct stat owner;
        if (::stat(process.c_str(), &owner) != 0) continue;  // ended meanwhile
        if (user && owner.st_uid != *user) continue;
        if (::access((process + "/fd").c_str(), R_OK | X_OK) != 0) {
            if (errno == EACCES) return true;
            continue;
        }
        if (HoldsDocument(process, path)) return true;
    }
    return false;
}

}  // namespace

std::optional<DocumentLock> ParseDocumentLock(std::string_view bytes) {
    std::array<std::string, kLockFields> fields;
    std::size_t field = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\\') {
            if (++i == bytes.size()) return std::nullopt;
            const char escaped = bytes[i];
            if (escaped != ',' && escaped != ';' && escaped != '\\') return std::nullopt;
            fields[field] += escaped;
        } else if (c == ',') {
            if (++field == kLockFields) return std::nullopt;
        } else if (c == ';') {
            if (field != kLockFields - 1) return std::nullopt;
            return DocumentLock{fields[0], fields[1], fields[2], fields[3], fields[4]};
        } else {
            fields[field] += c;
        }
    }
    return std::nullopt;
}

std::string DocumentLockPath(const std::string& document) {
    const std::string target = SaveTarget(document);
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".~lock." + target + "#";
    return target.substr(0, slash + 1) + ".~lock." + target.substr(slash + 1) + "#";
}

bool IsThisHost(std::string_view host) {
    const std::string named = FirstLabelFolded(host);
    if (named.empty()) return false;
    if (named == "localhost") return true;
    char own[HOST_NAME_MAX + 1] = {};
    if (::gethostname(own, sizeof own - 1) != 0) return false;
    return named == FirstLabelFolded(own);
}

bool HeldOpenByAnotherProgram(const std::string& document) {
    const FileRead lockFile = ReadRegularFile(DocumentLockPath(document), kLargestLock);
    if (lockFile.outcome == FileRead::Outcome::Missing) return false;
    const std::optional<DocumentLock> lock =
        lockFile.ok() ? ParseDocumentLock(lockFile.bytes) : std::optional<DocumentLock>();
    // A lock without a host cannot be another host's.
    if (lock && !lock->host.empty() && !IsThisHost(lock->host)) return false;
    return AnotherProcessHolds(document, lock ? UserId(lock->systemUser) : std::nullopt);
}

}  // namespace platform
