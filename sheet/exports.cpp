#include <exception>
#include <type_traits>

#include "platform/automation/automation.h"
#include "platform/automation/library_loader.h"
#include "platform/system/memory.h"
#include "sheet/archive_report.h"
#include "sheet/cell_maps.h"
#include "sheet/diagnostics.h"
#include "sheet/protocol_report.h"
#include "sheet/report_check.h"
#include "sheet/version.h"
#include "sheet/zkvsheet.h"

// The workstation calls the export through this signature.
static_assert(std::is_same_v<decltype(&FormReport), contract::FormReportFunction>);

namespace {

// Nothing may unwind into the caller, which is not ours and not C++.
template <typename Body>
int Guarded(int failure, Body body) {
    try {
        return body();
    } catch (const std::exception& error) {
        sheet::DebugOut(std::string("zkvsheet: ") + error.what());
    } catch (...) {
        sheet::DebugOut("zkvsheet: unknown exception");
    }
    return failure;
}

// A workbook's memory is given back to the system when the export ends, however it ends: the
// workstation runs on for hours after it.
struct MemoryReturned {
    MemoryReturned() = default;
    ~MemoryReturned() { platform::ReturnFreeMemory(); }
    MemoryReturned(const MemoryReturned&) = delete;
    MemoryReturned& operator=(const MemoryReturned&) = delete;
};

}  // namespace

int FormReport(const sheet::TAllTextToExcel* record) {
    const MemoryReturned returned;
    return Guarded(-1, [&] {
        if (!record) {
            sheet::DebugOut("ERROR! Struct TAllTextToExcel is missing!!");
            return -1;
        }
        const sheet::PosPov& map = sheet::CellMapFor(record->Mode);
        if (sheet::CheckReportData(*record, map) != 0) return -1;
        return sheet::FormProtocol(*record, map);
    });
}

int Archive2excell(HWND listView) {
    const MemoryReturned returned;
    return Guarded(-3, [&] { return sheet::ExportArchive(listView); });
}

int GetVersionDll(char* buffer, unsigned size) {
    return Guarded(-1, [&] { return sheet::CopyBuildStamp(buffer, size); });
}

int DllMain(void* /*instance*/, std::uint32_t reason, void* /*reserved*/) {
    if (reason == platform::DLL_PROCESS_ATTACH) {
        if (platform::Failed(platform::OleInitialize(nullptr))) {
            sheet::DebugOut("olegrid.dll error! \n OLE библиотека недоступна!");
            return 0;
        }
    } else if (reason == platform::DLL_PROCESS_DETACH) {
        sheet::ReleaseReportContext();
        platform::OleUninitialize();
        sheet::ForgetDebugListBox();
    }
    return 1;
}
