#include "tests/support/qt_application.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace testing_support {

namespace {

// The offscreen platform's screen is 800 x 800 unless told otherwise; the workstation keeps its
// windows inside the screen, so the tests give it one as large as a large desktop's.
// The file is read while the application is made, and removed then.
std::string OffscreenConfig() {
    const std::string config = "/tmp/zkvtest-offscreen-screen." + std::to_string(getpid()) + ".json";
    std::ofstream(config) << R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 3840, "height": 2160,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})";
    return config;
}

}  // namespace

void EnsureApplication() {
    if (QApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "zkvtest";
    static char option[] = "-platform";
    static std::string platform;
    static char* argv[] = {name, nullptr, nullptr, nullptr};
    std::string config;
    if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "offscreen") == 0) {
        config = OffscreenConfig();
        platform = "offscreen:configfile=" + config;
        argv[1] = option;
        argv[2] = platform.data();
        argc = 3;
    }
    // Never destroyed: Qt's own statics may be gone by the time exit handlers would run it.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    if (!config.empty()) std::remove(config.c_str());
}

}  // namespace testing_support
