#pragma once

#include <string>

namespace testing_support {

// This host's name and the user this test runs as, as an office program names them in its lock.
std::string ThisHost();
std::string ThisUser();

// Writes the lock file an office program leaves beside a document it opens for editing
// (".~lock.<name>#", one entry ended by ';'), naming the host and the system user.
void WriteOfficeLock(const std::string& document, const std::string& host, const std::string& user);

}  // namespace testing_support
