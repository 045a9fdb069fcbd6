#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/clock.h"

namespace platform {
namespace {

// A lock of the whole folder, held by the open folder itself (not by the process): two opens in
// one process see each other as two copies would.
struct flock WholeFolder(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

int Fcntl(int fd, int command, struct flock* lock) {
    int result;
    do {
        result = fcntl(fd, command, lock);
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
    // Every running copy holds a shared lock of the folder from its first step on, and then asks
    // whether the folder could be held alone: it could not while any other copy holds its share.
    // Two copies started at the same moment are both told; none is ever without its share.
    struct flock share = WholeFolder(F_RDLCK);
    struct flock alone = WholeFolder(F_WRLCK);
    if (Fcntl(fd_, F_OFD_SETLK, &share) != 0 || Fcntl(fd_, F_OFD_GETLK, &alone) != 0) {
        DebugLine("the program's folder " + folder + " cannot be locked: other copies cannot be told");
        close(fd_);
        fd_ = -1;
        return;
    }
    others_ = alone.l_type == F_UNLCK ? Others::None : Others::Running;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace platform
