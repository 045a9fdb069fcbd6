#include "tests/support/office_lock.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <fstream>

namespace testing_support {

std::string ThisHost() {
    char name[HOST_NAME_MAX + 1] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string ThisUser() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : std::string();
}

void WriteOfficeLock(const std::string& document, const std::string& host, const std::string& user) {
    const std::size_t slash = document.rfind('/');
    const std::string lock = document.substr(0, slash + 1) + ".~lock." + document.substr(slash + 1) + "#";
    std::ofstream(lock, std::ios::binary)
        << "Иван Петров," << user << "," << host << ",05.03.2024 09:07,file:///home/" << user
        << "/.config/libreoffice/4;";
}

}  // namespace testing_support
