#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/clock.h"

namespace platform {
namespace {

// A lock of the open folder, not of the process: two opens in one process see each other as two
// copies would.
int Lock(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

}  // namespace

InstanceLock::InstanceLock(const std::string& folder) {
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        DebugLine("the program's folder " + folder + " cannot be locked: other copies cannot be told");
        return;
    }
    // Every running copy holds the folder shared: a copy that can hold it alone is the only one.
    // The change from alone to shared need not be one step: a copy started in that very moment
    // might not be told.
    const int alone = Lock(fd_, LOCK_EX);
    if (alone == EWOULDBLOCK) {
        others_ = Others::Running;
    } else if (alone != 0) {
        DebugLine("the program's folder " + folder + " cannot be locked: other copies cannot be told");
        close(fd_);
        fd_ = -1;
        return;
    } else {
        others_ = Others::None;
    }
    Lock(fd_, LOCK_SH);
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace platform
