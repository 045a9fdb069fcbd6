#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/system/instance_lock.h"

namespace project {
class SeenFiles;
}

// What the main window tells the user about files that other programs and other copies of the
// workstation touch: the settings file and projects.
namespace shared_files {

bool IsSettingsFile(const QString& path, const QString& settingsPath);

// The files a save of the project writes: the settings file first, then the project when it is
// another file.
QStringList FilesOfSave(const QString& project, const QString& settingsPath);

// Every copy started from the program's folder holds this lock until it ends.
std::unique_ptr<platform::InstanceLock> LockProgramFolder(const QString& executablePath);

// Tells that another copy already runs from the program's folder; true when the user goes on.
bool GoOnBesideAnotherCopy(const QString& folder);

// Before a save writes over a file that another program changed since this window read or last
// wrote it: asks, naming the file; true to write over it. A file that is as it was needs no
// question.
bool MayWriteOver(const project::SeenFiles& seen, const QString& path, const QString& settingsPath);

// The line of a failed save's message that says which file kept it from being made.
QString FailedSaveCause(const QString& file, const QString& settingsPath, bool refused);

}  // namespace shared_files
