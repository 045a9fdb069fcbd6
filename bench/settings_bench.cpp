// settings_bench: how long the workstation takes to load and save the largest settings file its
// lists allow.
//
// Builds the main window and the calibration window offscreen, fills every stored list to the most
// items a load takes back (the four sensor-model lists and the reference factory numbers, 1,000
// items each, or fewer when asked), saves the settings file through the project store (with no project named
// it holds every page as well), and then, for each run, builds the windows anew and times a load of that
// file, a save of it, and a second load into the same windows. It prints the keys and bytes of the
// file and the best and median times.
#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/calibration/form_grad.h"
#include "app/project/project_store.h"
#include "app/project/stored_lists.h"
#include "app/setup/frame_tune.h"
#include "app/window/form_main.h"
#include "bench/run_folder.h"
#include "platform/class_library/mem_ini_file.h"
#include "platform/class_library/os_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: settings_bench [runs] [--items N]\n"
                 "  Saves a settings file with every stored list at its limit (or at N items, 13 to\n"
                 "  1000), then loads and saves it that many times (5 by default) through the project\n"
                 "  store and prints the times.\n");
    return 2;
}

// The two windows as the entry makes them, and what the project store covers of them.
struct Windows {
    TFormMain main;
    TFormGrad grad;
    project::ProjectScope scope() { return {{&main, &grad}, SettingsFilePath(), &main, BaseCaption}; }
    std::vector<QComboBox*> lists() const {
        const TFrameTune* tune = main.FrameTune1;
        return {tune->ComboBoxModel_1, tune->ComboBoxModel_2, tune->ComboBoxModel_3, tune->ComboBoxModel_4,
                tune->cbZavNo};
    }
};

void FillTo(QComboBox* list, int items, const QString& stem) {
    for (int n = list->count(); list->count() < items; ++n) list->addItem(stem + QString::number(n));
}

struct Times {
    std::vector<double> load, save, reload;
};

void PrintLine(const char* what, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-28s best %.3f s, median %.3f s\n", what, seconds.front(), seconds[seconds.size() / 2]);
}

bool ListsHold(const Windows& windows, int items) {
    for (const QComboBox* list : windows.lists()) {
        if (list->count() != items) {
            std::fprintf(stderr, "settings_bench: %s holds %d items after the load\n",
                         qPrintable(list->objectName()), list->count());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int items = project::kLongestStoredList;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--items" && i + 1 < argc) {
            items = std::atoi(argv[++i]);
            if (items < 13 || items > project::kLongestStoredList) return Usage();
        } else {
            runs = std::atoi(argv[i]);
            if (runs <= 0) return Usage();
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::RunFolder folder;
    if (folder.path.empty()) {
        std::fprintf(stderr, "settings_bench: no temporary folder\n");
        return 1;
    }
    // The settings file is the one beside the executable: here, in the run's own folder.
    platform::SetExecutablePathOverride(QString::fromStdString(folder.path + "/zkvdesk"));
    platform::SetElevatedOverride(true);

    {
        Windows windows;
        const std::vector<QComboBox*> lists = windows.lists();
        for (std::size_t i = 0; i < lists.size(); ++i)
            FillTo(
                lists[i], items,
                i + 1 < lists.size() ? QString::fromUtf8("Датчик №%1-").arg(i + 1) : QStringLiteral("ЗН-"));
        if (project::LoadSaveProject(windows.scope(), "", true) != 0) {
            std::fprintf(stderr, "settings_bench: the settings file could not be saved\n");
            return 1;
        }
    }
    const platform::TMemIniFile made(SettingsFilePath());
    int keys = 0;
    for (const QString& section : made.ReadSections())
        keys += static_cast<int>(made.ReadSection(section).size());
    std::printf("settings file: %d sections, %d keys, %ju bytes\n",
                static_cast<int>(made.ReadSections().size()), keys,
                static_cast<std::uintmax_t>(std::filesystem::file_size(SettingsFilePath().toStdString())));

    Times times;
    for (int run = 0; run < runs; ++run) {
        Windows windows;
        Clock::time_point start = Clock::now();
        const int loaded = project::LoadSaveProject(windows.scope(), "", false);
        times.load.push_back(SecondsSince(start));
        if (loaded != 0 || !ListsHold(windows, items)) {
            std::fprintf(stderr, "settings_bench: the load failed (%d)\n", loaded);
            return 1;
        }
        start = Clock::now();
        const int saved = project::LoadSaveProject(windows.scope(), "", true);
        times.save.push_back(SecondsSince(start));
        start = Clock::now();
        const int reloaded = project::LoadSaveProject(windows.scope(), "", false);
        times.reload.push_back(SecondsSince(start));
        if (saved != 0 || reloaded != 0 || !ListsHold(windows, items)) {
            std::fprintf(stderr, "settings_bench: the save or the second load failed (%d, %d)\n", saved,
                         reloaded);
            return 1;
        }
    }
    std::printf("%d runs, each into windows built anew:\n", runs);
    PrintLine("load (lists fill up)", times.load);
    PrintLine("save", times.save);
    PrintLine("load again (lists full)", times.reload);
    platform::SetElevatedOverride(std::nullopt);
    platform::SetExecutablePathOverride(std::nullopt);
    return 0;
}
