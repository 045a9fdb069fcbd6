#pragma once

#include <QString>

#include "platform/class_library/mem_ini_file.h"

namespace project {

// The project a start opens: the file the settings file names under Project/Name. A name the
// settings file cannot mean falls back to the settings file itself: none, a file that is gone, or
// another folder's settings file (its own name, holding the section Project, which no project
// holds), which a settings file copied or moved with the program's folder named before the close
// stored the settings file by its bare name. A relative name is taken from the settings file's
// folder.
QString ProjectNamedIn(const platform::TMemIniFile& settings, const QString& settingsPath);

// What the close stores under Project/Name for a project: the settings file by its bare name, so
// that a copy of the program's folder keeps to its own; any other project by its path as it is.
QString StoredProjectName(const QString& project, const QString& settingsPath);

}  // namespace project
