#include "platform/system/document_lock.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/office_lock.h"
#include "tests/support/other_process.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::DocumentLock;
using platform::HeldOpenByAnotherProgram;
using platform::ParseDocumentLock;
using testing_support::OtherProcess;
using testing_support::ThisHost;
using testing_support::ThisUser;
using testing_support::WriteOfficeLock;

struct ParseCase {
    const char* name;
    std::string bytes;
    std::optional<DocumentLock> expected;
};

TEST(DocumentLockEntry, IsReadAsAnOfficeProgramWritesItAndAnythingElseIsNone) {
    const ParseCase cases[] = {
        {"as written", "Иван Петров,ivan,bench-1,05.03.2024 09:07,file:///home/ivan/.config/libreoffice/4;",
         DocumentLock{"Иван Петров", "ivan", "bench-1", "05.03.2024 09:07",
                      "file:///home/ivan/.config/libreoffice/4"}},
        {"escapes", "Петров\\, Иван,iv\\;an,host\\\\1,,;trailing bytes",
         DocumentLock{"Петров, Иван", "iv;an", "host\\1", "", ""}},
        {"no user name", ",ivan,bench-1,05.03.2024 09:07,;",
         DocumentLock{"", "ivan", "bench-1", "05.03.2024 09:07", ""}},
        {"empty", "", std::nullopt},
        {"not ended", "Иван,ivan,bench-1,05.03.2024 09:07,file:///home", std::nullopt},
        {"four fields", "Иван,ivan,bench-1,05.03.2024 09:07;", std::nullopt},
        {"six fields", "Иван,ivan,bench-1,05.03.2024 09:07,a,b;", std::nullopt},
        {"bad escape", "Ив\\an,ivan,bench-1,05.03.2024 09:07,a;", std::nullopt},
        {"escape at the end", "Иван,ivan,bench-1,05.03.2024 09:07,a\\", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DocumentLock> lock = ParseDocumentLock(c.bytes);
        ASSERT_EQ(lock.has_value(), c.expected.has_value());
        if (!lock) continue;
        EXPECT_EQ(lock->userName, c.expected->userName);
        EXPECT_EQ(lock->systemUser, c.expected->systemUser);
        EXPECT_EQ(lock->host, c.expected->host);
        EXPECT_EQ(lock->openedAt, c.expected->openedAt);
        EXPECT_EQ(lock->profile, c.expected->profile);
    }
}

TEST(DocumentLockEntry, NamesThisHostByItsFirstLabelInAnyCase) {
    std::string upper = ThisHost();
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    EXPECT_TRUE(platform::IsThisHost(ThisHost()));
    EXPECT_TRUE(platform::IsThisHost(upper + ".example.org"));
    EXPECT_TRUE(platform::IsThisHost("localhost"));
    EXPECT_FALSE(platform::IsThisHost(ThisHost() + "-2"));
    EXPECT_FALSE(platform::IsThisHost(""));
}

// Real lock files beside a real document, and a real second process that holds it open (or held
// it, and has ended): only a lock of this host whose program still holds the document blocks.
enum class Lock { None, ThisHost, ThisHostLongName, Localhost, NoHost, OtherHost, OtherUser, Garbage };

struct HeldCase {
    const char* name;
    Lock lock;
    bool holderRuns;
    bool held;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

int ProcessesOf(uid_t user) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        struct stat info;
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            ::stat(entry.path().c_str(), &info) == 0 && info.st_uid == user)
            ++count;
    }
    return count;
}

class DocumentHeld : public testing::TestWithParam<HeldCase> {
  protected:
    testing_support::TempFolder folder;
    std::string document = folder.file("Архив ЗКВ от 05_03_2024.xlsx");
};

TEST_P(DocumentHeld, OnlyWhileTheLocksOwnProgramOnThisHostHoldsTheDocument) {
    const HeldCase& c = GetParam();
    std::ofstream(document) << "the user's edits";
    switch (c.lock) {
        case Lock::None:
            break;
        case Lock::ThisHost:
            WriteOfficeLock(document, ThisHost(), ThisUser());
            break;
        case Lock::ThisHostLongName:
            WriteOfficeLock(document, ThisHost() + ".lab.example.org", ThisUser());
            break;
        case Lock::Localhost:
            WriteOfficeLock(document, "localhost", ThisUser());
            break;
        case Lock::NoHost:
            WriteOfficeLock(document, "", ThisUser());
            break;
        case Lock::OtherHost:
            WriteOfficeLock(document, ThisHost() + "-bench2", ThisUser());
            break;
        case Lock::OtherUser:  // "nobody" holds nothing here: the holder runs as this test's user
            ASSERT_NE(ThisUser(), "nobody");
            ASSERT_NE(::getpwnam("nobody"), nullptr);
            if (::geteuid() != 0 && ProcessesOf(::getpwnam("nobody")->pw_uid) > 0)
                GTEST_SKIP() << "processes of nobody run that this user cannot look into";
            WriteOfficeLock(document, ThisHost(), "nobody");
            break;
        case Lock::Garbage:
            std::ofstream(folder.file(".~lock.Архив ЗКВ от 05_03_2024.xlsx#")) << "\x01\x02 not a lock";
            break;
    }
    std::optional<OtherProcess> holder;
    holder.emplace(document);
    ASSERT_TRUE(holder->ok());
    if (!c.holderRuns) holder.reset();  // its descriptor went with it, as a crashed program's does
    EXPECT_EQ(HeldOpenByAnotherProgram(document), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, DocumentHeld,
    testing::Values(HeldCase{"NoLockFile", Lock::None, true, false},
                    HeldCase{"ThisHostHolderRuns", Lock::ThisHost, true, true},
                    HeldCase{"ThisHostHolderEnded", Lock::ThisHost, false, false},
                    HeldCase{"ThisHostsLongNameHolderRuns", Lock::ThisHostLongName, true, true},
                    HeldCase{"LocalhostHolderRuns", Lock::Localhost, true, true},
                    HeldCase{"NoHostHolderRuns", Lock::NoHost, true, true},
                    HeldCase{"OtherHostHolderRuns", Lock::OtherHost, true, false},
                    HeldCase{"OtherUserHolderRuns", Lock::OtherUser, true, false},
                    HeldCase{"UnreadableLockHolderRuns", Lock::Garbage, true, true},
                    HeldCase{"UnreadableLockHolderEnded", Lock::Garbage, false, false}),
    [](const testing::TestParamInfo<HeldCase>& param) { return std::string(param.param.name); });

// A program that saves by writing a new file and renaming it over the old one still edits the
// document under its name; a link to the document finds the lock beside the file it leads to.
TEST(DocumentHeldAcrossNames, ASaveByRenameAndALinkStillFindTheLiveLock) {
    testing_support::TempFolder folder;
    const std::string document = folder.file("book.xlsx");
    std::ofstream(document) << "first save";
    WriteOfficeLock(document, ThisHost(), ThisUser());
    OtherProcess holder(document);
    ASSERT_TRUE(holder.ok());
    std::ofstream(folder.file("new")) << "second save";
    ASSERT_EQ(std::rename(folder.file("new").c_str(), document.c_str()), 0);
    EXPECT_TRUE(HeldOpenByAnotherProgram(document));

    ASSERT_EQ(::symlink(document.c_str(), folder.file("link.xlsx").c_str()), 0);
    EXPECT_EQ(platform::DocumentLockPath(folder.file("link.xlsx")), folder.file(".~lock.book.xlsx#"));
    EXPECT_TRUE(HeldOpenByAnotherProgram(folder.file("link.xlsx")));
}

}  // namespace
