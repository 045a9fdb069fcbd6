#include "app/reporting/exe_dir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <optional>
#include <string>

#include "platform/class_library/os_services.h"
#include "tests/support/qt_application.h"

namespace {

class ExecutableFolder : public ::testing::Test {
  protected:
    ~ExecutableFolder() override { platform::SetExecutablePathOverride(std::nullopt); }
};

TEST_F(ExecutableFolder, IsThePathWithoutItsLastPart) {
    const std::string longFolder = "/" + std::string(1014, 'a');
    const struct {
        std::string path;
        std::string folder;
    } cases[] = {
        {"/opt/zkv/bin/zkvdesk", "/opt/zkv/bin"},
        {"/zkvdesk", ""},
        {"/home/метролог/zkvdesk", "/home/метролог"},
        {longFolder + "/zkvdesk", longFolder},  // 1023 characters in all
        {longFolder + "/zkvdesk1", "Error GetModuleFileName()"},
        // ExecutablePath() gives nothing for a path it could not read whole.
        {"", "Error GetModuleFileName()"},
        {"zkvdesk", "Error GetModuleFileName()"},
    };
    for (const auto& c : cases) {
        platform::SetExecutablePathOverride(QString::fromStdString(c.path));
        EXPECT_EQ(std::string(ExeDir()), c.folder) << c.path.size() << " " << c.path;
    }
    EXPECT_EQ(ExeDir(), ExeDir()) << "one buffer";
}

TEST_F(ExecutableFolder, OfTheRunningProgram) {
    testing_support::EnsureApplication();
    EXPECT_EQ(QByteArray(ExeDir()), QFile::encodeName(QCoreApplication::applicationDirPath()));
}

}  // namespace
