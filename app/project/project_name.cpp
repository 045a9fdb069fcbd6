#include "app/project/project_name.h"

#include <QDir>
#include <QFileInfo>

#include "app/project/ini_names.h"

namespace project {
namespace {

bool IsSettingsFile(const QFileInfo& file, const QString& settingsPath) {
    const QFileInfo settings(settingsPath);
    if (file.absoluteFilePath() == settings.absoluteFilePath()) return true;
    return file.fileName() == settings.fileName() &&
           platform::TMemIniFile(file.absoluteFilePath()).SectionExists(kProjectSection);
}

}  // namespace

QString ProjectNamedIn(const platform::TMemIniFile& settings, const QString& settingsPath) {
    const QString stored = settings.ReadString(kProjectSection, kProjectNameKey, QString());
    if (stored.isEmpty()) return settingsPath;
    const QFileInfo named(QFileInfo(settingsPath).dir(), stored);
    if (!named.exists() || IsSettingsFile(named, settingsPath)) return settingsPath;
    return QFileInfo(stored).isRelative() ? named.absoluteFilePath() : stored;
}

QString StoredProjectName(const QString& project, const QString& settingsPath) {
    const QFileInfo settings(settingsPath);
    if (QFileInfo(project).absoluteFilePath() == settings.absoluteFilePath()) return settings.fileName();
    return project;
}

}  // namespace project
