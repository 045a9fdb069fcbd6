#include "platform/system/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "tests/support/temp_folder.h"

namespace {

using Others = platform::InstanceLock::Others;
using testing_support::TempFolder;

// Each lock stands for one copy of the program: every copy holds the folder, so a copy started
// later is told as long as any of them runs, the first or a later one.
TEST(InstanceLock, ACopyIsToldWhileAnyOtherHoldsTheFolder) {
    TempFolder folder;
    TempFolder elsewhere;
    auto first = std::make_unique<platform::InstanceLock>(folder.path());
    EXPECT_EQ(first->others(), Others::None);
    auto second = std::make_unique<platform::InstanceLock>(folder.path());
    EXPECT_EQ(second->others(), Others::Running);
    EXPECT_EQ(platform::InstanceLock(elsewhere.path()).others(), Others::None) << "another folder";

    first.reset();
    EXPECT_EQ(platform::InstanceLock(folder.path()).others(), Others::Running) << "the second still runs";
    second.reset();
    EXPECT_EQ(platform::InstanceLock(folder.path()).others(), Others::None);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "nothing is made in the folder";
    EXPECT_EQ(platform::InstanceLock(folder.file("gone")).others(), Others::Unknown);
}

// A copy in a process of its own, killed as kill -9 does: its lock goes with it.
TEST(InstanceLock, AKilledCopyLeavesNothingThatBlocks) {
    TempFolder folder;
    int ready[2];
    int hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        close(ready[0]);
        close(hold[1]);
        const platform::InstanceLock lock(folder.path());
        const char told = lock.others() == Others::None ? '1' : '0';
        if (write(ready[1], &told, 1) != 1) _exit(1);
        char end;
        while (read(hold[0], &end, 1) < 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    char told = 0;
    ASSERT_EQ(read(ready[0], &told, 1), 1);
    EXPECT_EQ(told, '1');
    EXPECT_EQ(platform::InstanceLock(folder.path()).others(), Others::Running);

    ASSERT_EQ(kill(copy, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFSIGNALED(status));
    close(ready[0]);
    close(hold[1]);
    EXPECT_EQ(platform::InstanceLock(folder.path()).others(), Others::None);
}

}  // namespace
