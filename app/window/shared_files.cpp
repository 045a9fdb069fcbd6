#include "app/window/shared_files.h"

#include <QFile>
#include <QFileInfo>

#include "app/project/seen_files.h"
#include "platform/class_library/dialogs.h"
#include "platform/class_library/utf8_literal.h"

namespace shared_files {

bool IsSettingsFile(const QString& path, const QString& settingsPath) {
    return QFileInfo(path).absoluteFilePath() == QFileInfo(settingsPath).absoluteFilePath();
}

QStringList FilesOfSave(const QString& project, const QString& settingsPath) {
    if (project.isEmpty() || IsSettingsFile(project, settingsPath)) return {settingsPath};
    return {settingsPath, project};
}

std::unique_ptr<platform::InstanceLock> LockProgramFolder(const QString& executablePath) {
    const QString folder = QFileInfo(executablePath).absolutePath();
    return std::make_unique<platform::InstanceLock>(QFile::encodeName(folder).toStdString());
}

bool GoOnBesideAnotherCopy(const QString& folder) {
    const QString text = U("Программа уже запущена из папки\n") + folder +
                         U("\n\nОбе копии будут работать с одним файлом настроек.\nПродолжить запуск?");
    return platform::MessageBox(nullptr, text, U("Внимание"),
                                platform::MB_ICONWARNING | platform::MB_YESNO | platform::MB_DEFBUTTON2) ==
           platform::IDYES;
}

bool MayWriteOver(const project::SeenFiles& seen, const QString& path, const QString& settingsPath) {
    if (!seen.ChangedOnDisk(path)) return true;
    const QString text = (IsSettingsFile(path, settingsPath) ? U("Файл настроек\n") : U("Файл проекта\n")) +
                         path +
                         U("\nизменён другой программой после того, как был прочитан.\n\nПереписать файл ?");
    return platform::MessageBox(nullptr, text, U("Подтвердите операцию!"),
                                platform::MB_ICONWARNING | platform::MB_YESNO | platform::MB_DEFBUTTON2) ==
           platform::IDYES;
}

QString FailedSaveCause(const QString& file, const QString& settingsPath, bool refused) {
    const bool settings = IsSettingsFile(file, settingsPath);
    if (refused) {
        return (settings ? U("Файл настроек изменён другой программой\n")
                         : U("Файл проекта изменён другой программой\n")) +
               file;
    }
    return (settings ? U("Не удалось записать файл настроек\n") : U("Не удалось записать файл проекта\n")) +
           file;
}

}  // namespace shared_files
