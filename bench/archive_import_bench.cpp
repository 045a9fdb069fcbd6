// archive_import_bench: how long the archive page takes to import a large archive file.
//
// Writes an archive file of N simulated records (40,000 by default, about 6 MB), imports it into
// the archive page shown in a window, lets the window paint, and prints the time of the import,
// of the painting after it, and the process's peak memory. With --export it then exports the table as
// an archive workbook through the report library, as the page's button does, and prints the time
// and the memory of the export (the workbook is removed again). With --plot it then plots the table
// on the page's charts and steps the pressure chart's zoom in and out with its tool bar, and prints
// the time of the plot and of each step, each with the painting after it.
#include <QApplication>
#include <QChartView>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/archive/frame_archive.h"
#include "app/controls/tool_chart.h"
#include "app/reporting/exe_dir.h"
#include "bench/run_folder.h"
#include "platform/system/memory.h"
#include "tests/app/archive_file_bytes.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: archive_import_bench [records] [--export] [--plot]\n"
                 "  Imports an archive file of that many simulated records (default 40000) into the\n"
                 "  archive page and prints how long the import and the painting after it took;\n"
                 "  --export then exports the table as an archive workbook; --plot then plots it and\n"
                 "  zooms the pressure chart in and out with its tool bar.\n");
    return 2;
}

std::size_t PeakMegabytes() { return platform::PeakResidentBytes() >> 20; }

std::size_t ResidentMegabytes() { return platform::ResidentBytes() >> 20; }

// Exports the page's table as its button does and removes the workbook it made.
int Export(TFrameArchiv& page) {
    namespace fs = std::filesystem;
    page.ReportLibrary = ZKV_REPORT_LIBRARY;
    const std::size_t before = ResidentMegabytes();
    const Clock::time_point start = Clock::now();
    page.ExcelArchiveClick();
    const double exportS = SecondsSince(start);
    const std::size_t peak = PeakMegabytes();
    // The library names the workbook after the program's folder and puts it beside that folder.
    const fs::path exeFolder(ExeDir());
    const std::string prefix = exeFolder.filename().string() + " Архив ЗКВ от ";
    bool made = false;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(exeFolder.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".xlsx")) made = fs::remove(entry.path(), ec) || made;
    }
    if (!made) {
        std::fprintf(stderr, "archive_import_bench: the export made no workbook\n");
        return 1;
    }
    std::printf("export %.3f s; memory %zu MB before it, peak of the process %zu MB, %zu MB after it\n",
                exportS, before, peak, ResidentMegabytes());
    return 0;
}

// Runs the action and the painting after it; its time in seconds.
template <typename Action>
double Timed(TFrameArchiv& page, Action action) {
    const Clock::time_point start = Clock::now();
    action();
    page.ArchiveGraph->View->viewport()->repaint();
    page.FaultGraph->View->viewport()->repaint();
    QApplication::processEvents();
    return SecondsSince(start);
}

// Plots the table and steps the pressure chart's zoom with its tool bar, as the user clicks.
void Plot(TFrameArchiv& page) {
    std::printf("plot %.3f s\n", Timed(page, [&] { page.MakeGraph->click(); }));
    for (const char* button : {"ToolButton2", "ToolButton2", "ToolButton4", "ARRight", "ARNoZoom"}) {
        QToolButton* tool = page.ArchiveGraphToolBar->findChild<QToolButton*>(button);
        std::printf("%s (%s) %.3f s\n", button, qPrintable(tool->toolTip()),
                    Timed(page, [&] { tool->click(); }));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int records = 40000;
    bool exportTable = false;
    bool plot = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--export") {
            exportTable = true;
        } else if (std::string(argv[i]) == "--plot") {
            plot = true;
        } else {
            records = std::atoi(argv[i]);
            if (records <= 0) return Usage();
        }
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::RunFolder folder;
    if (folder.path.empty()) {
        std::fprintf(stderr, "archive_import_bench: no temporary folder\n");
        return 1;
    }
    const std::string path = folder.path + "/archive.zkv";
    std::string bytes;
    for (int n = 0; n < records; ++n)
        bytes += archive_testing::RecordAnswers(
            sim::MeasuredArchiveRecordBytes(n % sim::Instrument::kArchiveRecords));
    std::ofstream(path, std::ios::binary) << bytes;

    TFrameArchiv page;
    page.resize(1280, 800);
    page.show();
    QApplication::processEvents();

    const Clock::time_point importStart = Clock::now();
    const int imported = page.ImportArchiveFile(QString::fromStdString(path));
    const double importS = SecondsSince(importStart);
    const Clock::time_point paintStart = Clock::now();
    page.ListViewArchiv1->viewport()->repaint();
    QApplication::processEvents();
    const double paintS = SecondsSince(paintStart);

    if (imported != records || page.ListViewArchiv1->topLevelItemCount() != records) {
        std::fprintf(stderr, "archive_import_bench: %d of %d records imported\n", imported, records);
        return 1;
    }
    std::printf("archive import: %d records, %zu bytes\n", records, bytes.size());
    std::printf("import %.3f s, painting after it %.3f s, peak memory %zu MB\n", importS, paintS,
                PeakMegabytes());
    if (plot) Plot(page);
    return exportTable ? Export(page) : 0;
}
