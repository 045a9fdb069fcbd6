#include "app/results/report_binding.h"

#include <QFile>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/reporting/exe_dir.h"
#include "app/reporting/report_library.h"
#include "contract/report_record.h"
#include "platform/class_library/dialogs.h"
#include "platform/class_library/utf8_literal.h"

namespace {

constexpr const char* kLibraryFile = "zkvsheet.so";
constexpr const char* kLibraryFolder = "sheetlib";
constexpr const char* kReportsFolder = "reports";

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Beside the executable, else in its "sheetlib" folder, which is not looked at before loading.
std::string LibraryPath() {
    const std::string folder = ExeDir();
    const std::string beside = folder + "/" + kLibraryFile;
    if (FileExists(beside)) return beside;
    return folder + "/" + kLibraryFolder + "/" + kLibraryFile;
}

void ShowError(const QString& text) {
    platform::MessageDlg(text, platform::MsgDlgType::Error, platform::mbOK);
}

// The report library saves every protocol in "reports" beside the executable and never makes that
// folder; it is made here when it is missing. False, after a message that names the folder, when
// it cannot be made (no rights, a file of that name in its place).
bool ReportsFolderReady() {
    const std::string exeDir = ExeDir();
    // No folder of the executable (ExeDir's failure text): the library cannot be found there
    // either, and that is what the user is told.
    if (exeDir.empty() || exeDir.front() != '/') return true;
    const std::filesystem::path folder = std::filesystem::path(exeDir) / kReportsFolder;
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (std::filesystem::is_directory(folder, error)) return true;
    ShowError(U("Невозможно создать папку для протоколов: ") + QFile::decodeName(folder.c_str()));
    return false;
}

int Report(int mode, const ReportSources& sources) {
    const auto record = std::make_unique<contract::TAllTextToExcel>();
    FillReportRecord(*record, mode, sources);
    if (!ReportsFolderReady()) return -1;
    const ReportLibraryCall call = CallReportLibrary(LibraryPath(), "FormReport", [&](void* address) {
        return reinterpret_cast<contract::FormReportFunction>(address)(record.get());
    });
    if (!call.loaded) return -1;
    return call.found ? call.result : 0;
}

}  // namespace

int MakeReport(int mode, const ReportSources& sources) {
    // Called from a button: nothing may leave it.
    try {
        return Report(mode, sources);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    return -1;
}
