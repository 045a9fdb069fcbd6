#pragma once

#include <string>

namespace platform {

// A lock that every running copy of the program holds on the program's folder for as long as it
// runs, so that a copy started from there can tell it is not alone. It is a lock of the folder
// itself, not of a file in it: nothing is made in the folder, and the system lets go of the lock
// when the process ends, however it ends, so a killed copy leaves nothing that blocks.
class InstanceLock {
  public:
    enum class Others {
        None,     // no other copy holds the folder
        Running,  // another copy holds it
        Unknown,  // the folder cannot be locked (it is gone, or its file system has no such locks)
    };

    // Tells whether another copy holds the folder, and holds it too.
    explicit InstanceLock(const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Others others() const { return others_; }

  private:
    int fd_ = -1;
    Others others_ = Others::Unknown;
};

}  // namespace platform
