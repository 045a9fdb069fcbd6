#include "app/project/seen_files.h"

#include <QFile>
#include <QFileInfo>

namespace project {
namespace {

QString KeyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

platform::FileStamp SeenFiles::Stamp(const QString& path) {
    return platform::StampOf(QFile::encodeName(path).toStdString());
}

void SeenFiles::Note(const QString& path, const platform::FileStamp& stamp) { stamps_[KeyOf(path)] = stamp; }

bool SeenFiles::ChangedOnDisk(const QString& path) const {
    const auto seen = stamps_.find(KeyOf(path));
    if (seen == stamps_.end()) return false;
    const platform::FileStamp now = Stamp(path);
    return now.exists && !(now == seen->second);
}

}  // namespace project
