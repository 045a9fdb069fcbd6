#include "app/reporting/exe_dir.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "platform/class_library/os_services.h"

const char* ExeDir() {
    static char buffer[1024];
    constexpr const char* kFailure = "Error GetModuleFileName()";
    const QByteArray path = QFile::encodeName(platform::ExecutablePath());
    const qsizetype separator = path.lastIndexOf('/');
    // A path the buffer cannot hold whole is a failure, never a cut-off folder.
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof buffer) || separator < 0) {
        std::snprintf(buffer, sizeof buffer, "%s", kFailure);
        return buffer;
    }
    std::memcpy(buffer, path.constData(), static_cast<std::size_t>(separator));
    buffer[separator] = '\0';
    return buffer;
}
