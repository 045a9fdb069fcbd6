#pragma once

// Whether a document is open for editing in another program, which would write it again over
// whatever is saved in its place now.
//
// An office program that opens a document for editing leaves a lock file beside it,
// ".~lock.<name>#": one entry of five fields (the program's user name, the system user, the host,
// the time it was opened, the program's profile), each field ended by ',' and the last by ';', a
// ',', ';' or '\' inside a field written after a '\'; UTF-8. The entry holds no process id, so
// whether its program still runs is told from the host: a lock written on another host is that
// host's business and never blocks here (its program cannot be looked at), and on this host a lock
// is live while a process other than this one, of the lock's system user, holds the document open,
// as such a program does for as long as it edits the file. A lock that outlived its program (a
// crash, a power cut) has no such process.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DocumentLock {
    std::string userName;
    std::string systemUser;
    std::string host;
    std::string openedAt;
    std::string profile;
};

// The entry of a lock file; nullopt when the bytes are not one.
std::optional<DocumentLock> ParseDocumentLock(std::string_view bytes);

// ".~lock.<name>#" beside the document (links followed to the file they lead to).
std::string DocumentLockPath(const std::string& document);

// Whether the host a lock names is this one (the first label of the names compared, case folded;
// "localhost" is this host).
bool IsThisHost(std::string_view host);

// A live lock stands beside the document: it is open for editing in another program on this host.
// A lock file that cannot be read as one is judged as a lock of this host of any user, and one that
// names no host as a lock of this host.
bool HeldOpenByAnotherProgram(const std::string& document);

}  // namespace platform
