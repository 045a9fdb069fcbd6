#include "app/project/project_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <chrono>

#include "app/project/component_walk.h"
#include "app/project/global_lists.h"
#include "platform/class_library/os_services.h"
#include "platform/system/clock.h"
#include "platform/system/file_io.h"

QString ProjectFile;
QString BaseCaption;

QString SettingsFilePath() {
    const QFileInfo exe(platform::ExecutablePath());
    return exe.dir().filePath(exe.completeBaseName() + ".ini");
}

namespace project {
namespace {

// A save replaces a project file that is no ini file (the user asked for that file), never one that
// could not be read; a load takes neither.
bool CanUse(const platform::TMemIniFile& ini, bool save) { return save ? ini.IsReadable() : ini.IsValid(); }

QString AsideTag() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(platform::WallClockNow().time_since_epoch());
    return "unreadable-" + QDateTime::fromMSecsSinceEpoch(ms.count()).toString("yyyyMMdd-HHmmss");
}

// The tag fixed when the user was told which name an unreadable settings file will be kept under.
struct PlannedAside {
    QString path;
    QString tag;
};
std::optional<PlannedAside>& Planned() {
    static std::optional<PlannedAside> planned;
    return planned;
}

QString TagFor(const QString& path) {
    if (!Planned() || Planned()->path != path) Planned() = PlannedAside{path, AsideTag()};
    return Planned()->tag;
}

void Note(const ProjectScope& scope, const QString& path, const platform::FileStamp& stamp) {
    if (scope.seen) scope.seen->Note(path, stamp);
}

int LoadSave(const ProjectScope& scope, const QString& fileName, bool save, QString& failedFile) {
    const QString path = fileName.isEmpty() ? scope.settingsPath : fileName;
    const bool settingsIsProject =
        QFileInfo(path).absoluteFilePath() == QFileInfo(scope.settingsPath).absoluteFilePath();
    // Taken before the read, so that a change made while the file is read counts as one. A load of
    // another project takes only the settings file's two lists: its other sections count as read
    // only once that load went through and the window takes the new project.
    const platform::FileStamp settingsRead = SeenFiles::Stamp(scope.settingsPath);
    failedFile = scope.settingsPath;
    if (save) {
        std::optional<platform::TMemIniFile> settings = SettingsForSave(scope.settingsPath);
        if (!settings) return kProjectFileError;
        SaveRestoreGlobalLists(*settings, save, scope.forms);
        if (!settings->UpdateFile()) return kProjectFileError;
        Note(scope, scope.settingsPath, SeenFiles::Stamp(scope.settingsPath));
    } else {
        if (settingsIsProject) Note(scope, scope.settingsPath, settingsRead);
        platform::TMemIniFile settings(scope.settingsPath);
        if (!settings.IsValid()) return kProjectFileError;
        SaveRestoreGlobalLists(settings, save, scope.forms);
    }
    failedFile = path;
    if (!save && !QFileInfo::exists(path)) {
        // The forms' values stay, but a list showing no item would be saved as none and come back
        // as the first one: it shows the first one now, as after any load.
        for (QObject* form : scope.forms) SelectFirstItems(form);
        return kProjectMissing;
    }

    if (!save && !settingsIsProject) Note(scope, path, SeenFiles::Stamp(path));
    platform::TMemIniFile project(path);
    if (!CanUse(project, save)) return kProjectFileError;
    SaveRestoreForms(project, save, scope.forms);
    if (save) {
        if (!project.UpdateFile()) return kProjectFileError;
        Note(scope, path, SeenFiles::Stamp(path));
    } else if (!settingsIsProject) {
        Note(scope, scope.settingsPath, settingsRead);
    }

    if (scope.mainWindow) {
        scope.mainWindow->setWindowTitle(scope.baseCaption + QStringLiteral("    ") +
                                         path.mid(path.lastIndexOf(u'/') + 1));
    }
    return 0;
}

}  // namespace

std::optional<platform::TMemIniFile> SettingsForSave(const QString& path) {
    platform::TMemIniFile settings(path);
    if (settings.IsValid()) return settings;
    const platform::KeptAside aside =
        platform::KeepAside(QFile::encodeName(path).toStdString(), TagFor(path).toStdString());
    if (!aside) {
        platform::DebugLine("settings file not saved: " + aside.why);
        return std::nullopt;
    }
    // A file that goes bad later is kept under a name of its own time.
    Planned().reset();
    platform::DebugLine("settings file that could not be read kept as " + aside.path);
    platform::TMemIniFile fresh(path);
    if (!fresh.IsValid()) return std::nullopt;
    return fresh;
}

std::optional<QString> SettingsAsideName(const QString& path) {
    if (platform::TMemIniFile(path).IsValid()) return std::nullopt;
    const std::string name =
        platform::AsideName(QFile::encodeName(path).toStdString(), TagFor(path).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(name));
}

int LoadSaveProject(const ProjectScope& scope, const QString& fileName, bool save, QString* failedFile) {
    // Called from menu handlers and the close: a failure of a page's handler during the load ends
    // the load as a failed one instead of leaving the handler.
    QString failed;
    int result = kProjectFileError;
    try {
        result = LoadSave(scope, fileName, save, failed);
    } catch (...) {
        result = kProjectFileError;
    }
    if (failedFile && result == kProjectFileError) *failedFile = failed;
    return result;
}

}  // namespace project
