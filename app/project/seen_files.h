#pragma once

#include <QString>
#include <map>

#include "platform/system/file_io.h"

namespace project {

// The settings and project files a window read or wrote, each as it stood on disk then, so that a
// save can tell a file that another program (an editor, another copy of the workstation) changed
// since, and ask before writing over it.
class SeenFiles {
  public:
    // Takes the file as it stands now: called before a read, so that a change made while the file
    // is read counts as one, and after a write.
    void Note(const QString& path) { Note(path, Stamp(path)); }
    void Note(const QString& path, const platform::FileStamp& stamp);
    // The file as it stands now.
    static platform::FileStamp Stamp(const QString& path);
    // True when the file was seen and now stands there otherwise (changed, replaced, or made where
    // there was none); false for a file this window never read or wrote, and for one that is gone,
    // as writing it then writes over nothing.
    bool ChangedOnDisk(const QString& path) const;

  private:
    std::map<QString, platform::FileStamp> stamps_;
};

}  // namespace project
