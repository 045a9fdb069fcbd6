// Dependencies point down only: a file includes headers of its own folder and of the folders below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kPages = {"app/setup",   "app/measurement", "app/results",
                                      "app/settings", "app/archive",     "app/calibration"};

// platform/ holds one folder a stand-in. The report library may use only the ones without Qt that
// make up the shared zkv_platform_core, and reaches the spreadsheet application only through
// automation, so that it stays a client of whatever server is registered under the ProgID.
const std::map<std::string, std::set<std::string>> kPlatformBelow = {
    {"platform/system", {}},
    {"platform/text", {}},
    {"platform/automation", {"platform/system", "platform/text"}},
    {"platform/xlsx", {"platform/system", "platform/text"}},
    {"platform/spreadsheet", {"platform/xlsx", "platform/automation", "platform/system", "platform/text"}},
    {"platform/serial", {"platform/system", "platform/text"}},
    {"platform/class_library", {"platform/automation", "platform/system", "platform/text"}},
};

// The folders each folder may include from, besides itself, and single headers where a folder may
// use only those of another.
const std::map<std::string, std::set<std::string>>& Below() {
    static const std::map<std::string, std::set<std::string>> below = [] {
        std::set<std::string> platform;
        for (const auto& [folder, under] : kPlatformBelow) platform.insert(folder);
        auto with = [](std::set<std::string> folders, std::initializer_list<const char*> more) {
            folders.insert(more.begin(), more.end());
            return folders;
        };
        const std::set<std::string> base = with(platform, {"link", "contract"});
        std::map<std::string, std::set<std::string>> table = kPlatformBelow;
        table["contract"] = {};
        table["link"] = platform;
        table["sim"] = base;
        table["sheet"] = {"contract", "platform/automation", "platform/system", "platform/text"};
        // The model shows nothing and needs no widget: of the class library only the texts of
        // Qt Core, of the link only the answer frames.
        table["app/model"] = {"contract",
                              "platform/system",
                              "platform/text",
                              "platform/class_library/cp1251.h",
                              "platform/class_library/utf8_literal.h",
                              "link/answer_parser.h",
                              "link/crc16.h"};
        table["app/controls"] = with(base, {"app/model"});
        table["app/reporting"] = with(base, {"app/model"});
        table["app/project"] = with(base, {"app/controls", "app/model"});
        std::set<std::string> window =
            with(base, {"app/project", "app/reporting", "app/controls", "app/model"});
        for (const std::string& page : kPages) {
            table[page] = with(base, {"app/reporting", "app/controls", "app/model"});
            window.insert(page);
        }
        table["app/window"] = window;
        table["app"] = with(window, {"app/window"});  // the entry, app/main.cpp
        return table;
    }();
    return below;
}

// The folder a repository path belongs to for layering: app/<folder> inside app and
// platform/<folder> inside platform, else the top folder.
std::string FolderOf(const std::string& path) {
    const std::size_t first = path.find('/');
    if (first == std::string::npos) return {};
    const std::string top = path.substr(0, first);
    if (top != "app" && top != "platform") return top;
    const std::size_t second = path.find('/', first + 1);
    return second == std::string::npos ? top : path.substr(0, second);
}

// Whether a file in folder `from` may include the header at `header` (a path from the root).
bool MayInclude(const std::string& from, const std::string& header) {
    const std::string to = FolderOf(header);
    const auto rules = Below().find(from);
    if (rules == Below().end()) return false;  // a folder nobody has placed yet
    if (to == from) return to != "app" && to != "platform";  // app/ and platform/ themselves hold no headers
    return rules->second.count(to) != 0 || rules->second.count(header) != 0;
}

TEST(Layering, TheRuleRefusesEveryUpwardAndSidewaysInclude) {
    const struct {
        const char* from;
        const char* header;
        bool allowed;
    } cases[] = {
        {"app/model", "app/model/setup_record.h", true},
        {"app/model", "platform/class_library/dialogs.h", false},
        {"app/model", "platform/class_library/os_services.h", false},
        {"app/model", "platform/class_library/cp1251.h", true},
        {"app/model", "platform/serial/serial_line.h", false},
        {"app/model", "link/protocol.h", false},
        {"app/model", "link/answer_parser.h", true},
        {"app/model", "app/controls/key_filter.h", false},
        {"app/model", "app/measurement/frame_meas.h", false},
        {"app/controls", "app/model/value_text.h", true},
        {"app/controls", "app/measurement/frame_meas.h", false},
        {"app/setup", "app/controls/key_filter.h", true},
        {"app/setup", "app/measurement/frame_meas.h", false},
        {"app/measurement", "app/settings/frame_settings.h", false},
        {"app/measurement", "app/window/form_main.h", false},
        {"app/results", "app/project/project_store.h", false},
        {"app/results", "app/reporting/report_library.h", true},
        {"app/archive", "app/reporting/report_library.h", true},
        {"app/reporting", "app/model/value_text.h", true},
        {"app/reporting", "app/controls/key_filter.h", false},
        {"app/reporting", "app/results/report_binding.h", false},
        {"app/controls", "app/reporting/report_library.h", false},
        {"app/model", "app/reporting/report_library.h", false},
        {"app/project", "app/reporting/report_library.h", false},
        {"app/project", "app/model/setup_record.h", true},
        {"app/project", "app/window/form_main.h", false},
        {"app/project", "app/setup/frame_tune.h", false},
        {"app/window", "app/setup/frame_tune.h", true},
        {"app/window", "app/project/project_store.h", true},
        {"app", "app/window/form_main.h", true},
        {"app/window", "app/form_main.h", false},  // a header left in app/ itself
        {"app/newpage", "app/model/setup_record.h", false},
        {"link", "platform/serial/serial_line.h", true},
        {"link", "platform/class_library/dialogs.h", true},
        {"link", "app/window/form_main.h", false},
        {"link", "sim/instrument.h", false},
        {"platform/system", "link/protocol.h", false},
        {"platform/class_library", "app/model/value_text.h", false},
        {"platform/system", "platform/system/clock.h", true},
        {"platform/system", "platform/text/wide_text.h", false},
        {"platform/text", "platform/system/clock.h", false},
        {"platform/automation", "platform/text/wide_text.h", true},
        {"platform/automation", "platform/spreadsheet/spreadsheet_app.h", false},
        {"platform/automation", "platform/class_library/dialogs.h", false},
        {"platform/xlsx", "platform/system/file_io.h", true},
        {"platform/xlsx", "platform/spreadsheet/xlsx_workbook.h", false},
        {"platform/xlsx", "platform/automation/automation.h", false},
        {"platform/spreadsheet", "platform/xlsx/xlsx_sheet.h", true},
        {"platform/spreadsheet", "platform/automation/automation.h", true},
        {"platform/spreadsheet", "platform/serial/byte_stream.h", false},
        {"platform/spreadsheet", "platform/class_library/cp1251.h", false},
        {"platform/serial", "platform/system/clock.h", true},
        {"platform/serial", "platform/class_library/components.h", false},
        {"platform/serial", "platform/automation/automation.h", false},
        {"platform/class_library", "platform/system/message_box.h", true},
        {"platform/class_library", "platform/automation/library_loader.h", true},
        {"platform/class_library", "platform/serial/serial_line.h", false},
        {"platform/class_library", "platform/spreadsheet/spreadsheet_app.h", false},
        {"platform/system", "platform/clock.h", false},  // a header left in platform/ itself
        {"platform", "platform/system/clock.h", false},
        {"platform/newstandin", "platform/system/clock.h", false},
        {"sim", "link/protocol.h", true},
        {"sim", "platform/serial/pseudo_terminal.h", true},
        {"sim", "app/model/current_row.h", false},
        {"sheet", "platform/automation/automation.h", true},
        {"sheet", "platform/system/clock.h", true},
        {"sheet", "platform/text/wide_text.h", true},
        {"sheet", "platform/class_library/cp1251.h", false},  // Qt
        {"sheet", "platform/serial/serial_line.h", false},
        {"sheet", "platform/spreadsheet/spreadsheet_app.h", false},
        {"sheet", "app/model/setup_record.h", false},
        {"sheet", "contract/report_record.h", true},
        {"app/model", "contract/report_record.h", true},
        {"app/results", "contract/report_record.h", true},
        {"contract", "platform/automation/automation.h", false},
        {"contract", "app/model/setup_record.h", false},
        {"platform/automation", "contract/report_record.h", false},
        {"link", "contract/report_record.h", false},
        {"app/model", "tests/support/printers.h", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MayInclude(c.from, c.header), c.allowed) << c.from << " -> " << c.header;
}

struct Include {
    std::string file;
    int line;
    std::string header;
};

// Every source file of the layered folders, as a path from the root.
std::vector<std::string> SourceFiles(const fs::path& root) {
    std::vector<std::string> files;
    for (const char* top : {"app", "contract", "link", "platform", "sim", "sheet"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    return files;
}

// The quoted includes of the project's own headers in every source file of the layered folders.
std::vector<Include> ProjectIncludes(const fs::path& root) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const std::string& file : SourceFiles(root)) {
        std::ifstream in(root / file);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch match;
            if (!std::regex_search(text, match, include)) continue;
            const std::string header = match[1];
            // A header without a folder is a generated or local file, not a folder's header.
            if (header.find('/') == std::string::npos) continue;
            found.push_back({file, line, header});
        }
    }
    return found;
}

TEST(Layering, NoFileIncludesAHeaderFromAFolderAboveOrBesideIts) {
    const fs::path root = ZKV_SOURCE_DIR;
    const std::vector<Include> includes = ProjectIncludes(root);
    ASSERT_GT(includes.size(), 100u) << "the tree was not found at " << root;
    std::vector<std::string> wrong;
    for (const Include& i : includes) {
        if (!MayInclude(FolderOf(i.file), i.header))
            wrong.push_back(i.file + ":" + std::to_string(i.line) + " includes " + i.header);
    }
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string list;
        for (const std::string& w : wrong) list += "\n  " + w;
        return list;
    }();
}

// What two programs or several pages share is declared once, in the home a newcomer would look in:
// the record the report library takes in contract/, its loading in app/reporting/, the date a
// protocol is signed with among the records it fills.
TEST(Layering, SharedThingsAreDeclaredInTheirHomesOnly) {
    const fs::path root = ZKV_SOURCE_DIR;
    const struct {
        const char* declaration;
        const char* home;
    } homes[] = {
        {R"(struct\s+TAllTextToExcel\b)", "contract/report_record.h"},
        {R"(\bFormReportFunction\s*=\s*int\b)", "contract/report_record.h"},
        {R"(\bCallReportLibrary\s*\()", "app/reporting/report_library.h"},
        {R"(\bExeDir\s*\(\s*\)\s*;)", "app/reporting/exe_dir.h"},
        {R"(\bTodayText\s*\(\s*\)\s*;)", "app/model/today_text.h"},
    };
    const std::vector<std::string> files = SourceFiles(root);
    ASSERT_GT(files.size(), 100u) << "the tree was not found at " << root;
    for (const auto& home : homes) {
        const std::regex declaration(home.declaration);
        std::vector<std::string> declaredIn;
        for (const std::string& file : files) {
            if (!file.ends_with(".h")) continue;
            std::ifstream in(root / file);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (std::regex_search(text, declaration)) declaredIn.push_back(file);
        }
        EXPECT_EQ(declaredIn, std::vector<std::string>{home.home}) << home.declaration;
    }
}

// Every source of platform/ lies in the folder of its stand-in, and every such folder is placed above.
TEST(Layering, PlatformHoldsOnlyThePlacedStandInFolders) {
    const fs::path platform = fs::path(ZKV_SOURCE_DIR) / "platform";
    ASSERT_TRUE(fs::is_directory(platform)) << platform;
    std::vector<std::string> wrong;
    for (const auto& entry : fs::directory_iterator(platform)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            if (kPlatformBelow.count("platform/" + name) == 0) wrong.push_back(name + "/ is no placed folder");
        } else if (name != "CMakeLists.txt") {
            wrong.push_back(name + " lies in platform/ itself");
        }
    }
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string list;
        for (const std::string& w : wrong) list += "\n  " + w;
        return list;
    }();
}

}  // namespace
