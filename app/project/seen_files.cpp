#include "app/project/seen_files.h"

#include <QFile>
#include <QFileInfo>

namespace project {
namespace {

QString KeyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

platform::FileStamp StampOf(const QString& path) {
    return platform::StampOf(QFile::encodeName(path).toStdString());
}

}  // namespace

void SeenFiles::Note(const QString& path) { stamps_[KeyOf(path)] = StampOf(path); }

bool SeenFiles::ChangedOnDisk(const QString& path) const {
    const auto seen = stamps_.find(KeyOf(path));
    if (seen == stamps_.end()) return false;
    const platform::FileStamp now = StampOf(path);
    return now.exists && !(now == seen->second);
}

}  // namespace project
