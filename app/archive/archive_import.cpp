// An archive file saved earlier, read into the archive table.
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/archive/frame_archive.h"
#include "app/model/archive_file.h"
#include "platform/system/file_io.h"
#include "platform/system/memory.h"

namespace {

// What the menu says of a file that was not taken: -1 "cannot be opened" for one that is not
// there, may not be read or is a folder; 0 "wrong format" for a FIFO or a device, which no archive
// file is; a file past the bound is told as such.
int NotTaken(const platform::FileRead& read, const QString& path) {
    switch (read.outcome) {
        case platform::FileRead::Outcome::NotRegular:
            return QFileInfo(path).isDir() ? -1 : 0;
        case platform::FileRead::Outcome::TooLarge:
            return TFrameArchiv::kImportTooLarge;
        default:
            return -1;
    }
}

}  // namespace

int TFrameArchiv::ImportArchiveFile(const QString& path) {
    platform::FileRead file =
        platform::ReadRegularFile(QFile::encodeName(path).toStdString(), kArchiveFileMaxBytes);
    // The table keeps its rows until a file has been read as an archive: they may be the only copy
    // of an archive cleared in the instrument since.
    if (!file.ok()) return NotTaken(file, path);
    std::vector<TArchiveRecord> records;
    ReadArchiveFile(file.bytes, [&records](const TArchiveRecord& record) { records.push_back(record); });
    std::string().swap(file.bytes);
    if (records.empty()) return 0;
    // A transfer still running would write its rows into the imported table, and a reading's
    // resume point belongs to the table that goes now. Other windows' exchanges are left alone.
    StopOwnTransfer();
    FArchOffset = 0;
    ListViewArchiv1->clear();

    // Scrolling lays out the whole table, so an import scrolls once, to its last row, and not at
    // every row as a reading does.
    const QStringList units = UnitNames();
    QTreeWidgetItem* last = nullptr;
    for (const TArchiveRecord& record : records) last = AppendArchiveRow(ListViewArchiv1, record, units);
    const int count = static_cast<int>(records.size());
    FitRowNumbers();
    if (last) ListViewArchiv1->scrollToItem(last);
    // The file's records and the table it replaced are not needed any more; the allocator would
    // keep their pages for the process.
    std::vector<TArchiveRecord>().swap(records);
    platform::ReturnFreeMemory();
    return count;
}
