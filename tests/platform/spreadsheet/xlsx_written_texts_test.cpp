// Texts written into a template that a spreadsheet program re-saved, read back by a reader that is
// not ours and checked in the written XML: every cell shows the text written into it, whatever
// stands in the shared string table before it; markup characters and edge blanks survive; the
// template's own cells keep their attributes. And what is refused rather than written half.

#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/spreadsheet/xlsx_workbook.h"
#include "platform/xlsx/xlsx_package.h"
#include "tests/platform/spreadsheet/workbook_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_reader.h"

namespace {

using platform::xlsx::Workbook;
using testing_support::PartOf;
using testing_support::ReadWithOpenpyxl;
using testing_support::RepairProblems;

std::unique_ptr<Workbook> OpenBook(const std::string& path) {
    std::unique_ptr<Workbook> workbook;
    const platform::xlsx::Status opened = Workbook::Open(path, workbook);
    EXPECT_TRUE(opened.ok()) << opened.why();
    return workbook;
}

// The attributes of a cell of the written sheet part, as "name=value" joined by blanks.
std::string CellAttributes(const std::string& sheetXml, const std::string& ref) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(sheetXml.c_str())) << sheetXml;
    const pugi::xml_node cell = doc.select_node(("//c[@r='" + ref + "']").c_str()).node();
    std::string attributes;
    for (pugi::xml_attribute a = cell.first_attribute(); a; a = a.next_attribute())
        attributes += std::string(attributes.empty() ? "" : " ") + a.name() + "=" + a.value();
    return attributes;
}

TEST(ResavedTemplate, WrittenTextsReadBackAsWrittenAndTheTemplatesOwnStay) {
    testing_support::TempFolder folder;
    const std::string path = folder.file("resaved.xlsx");
    testing_support::WriteResavedTemplate(path);
    const auto before = ReadWithOpenpyxl(path);
    ASSERT_EQ(before.error, "");
    ASSERT_EQ(before.values.at("Протокол!A1"), "Протокол поверки");
    auto workbook = OpenBook(path);
    ASSERT_TRUE(workbook);

    const struct {
        const char* cell;
        int row, column;
        std::string text;
    } writes[] = {
        // Texts the table holds already, after its rich and duplicate entries.
        {"B1", 1, 2, "Дата"},
        {"B2", 2, 2, "Номер"},
        {"B3", 3, 2, "Итог"},
        {"B4", 4, 2, " с пробелами "},
        // New texts, each written twice: the second time it is found again in the table.
        {"C1", 1, 3, "P < 0,6 МПа & t > 20 °C"},
        {"C2", 2, 3, "  пробелы в начале и в конце  "},
        {"C3", 3, 3, "<v>7</v></si>"},
        {"C4", 4, 3, "P < 0,6 МПа & t > 20 °C"},
        {"C5", 5, 3, "  пробелы в начале и в конце  "},
        {"C6", 6, 3, "\tтабуляция"},
        {"C7", 7, 3, "перевод строки\n"},
        {"A6", 6, 1, "Номер 2"},  // a cell with an attribute of its own
    };
    for (const auto& w : writes)
        ASSERT_TRUE(workbook->SetCellText(0, w.row, w.column, w.text).ok()) << w.cell;
    ASSERT_TRUE(workbook->Save().ok());

    EXPECT_EQ(RepairProblems(path), std::vector<std::string>{});
    const auto view = ReadWithOpenpyxl(path);
    ASSERT_EQ(view.error, "");
    for (const auto& w : writes)
        EXPECT_EQ(view.values.at(std::string("Протокол!") + w.cell), w.text) << w.cell;
    for (const char* cell : {"A1", "A2", "A3", "A4", "A5", "A7"}) {
        const std::string key = std::string("Протокол!") + cell;
        EXPECT_EQ(view.values.at(key), before.values.at(key)) << key;
        EXPECT_EQ(view.styles.at(key), before.styles.at(key)) << key;
    }

    // Every text with an edge blank is marked to keep it, the template's own and the added ones
    // alike: a reader that does not keep unmarked blanks would drop them.
    pugi::xml_document strings;
    ASSERT_TRUE(strings.load_string(PartOf(path, "xl/sharedStrings.xml").c_str()));
    int edged = 0;
    for (const pugi::xpath_node& t : strings.select_nodes("//t")) {
        const std::string text = t.node().text().get();
        if (text.empty() || (std::string(" \t\n").find(text.front()) == std::string::npos &&
                             std::string(" \t\n").find(text.back()) == std::string::npos))
            continue;
        ++edged;
        EXPECT_STREQ(t.node().attribute("xml:space").value(), "preserve") << "'" << text << "'";
    }
    EXPECT_EQ(edged, 6) << "the template's three and the three added";

    // The phonetic mark of the cells that have one stays, written or not.
    const std::string sheet = PartOf(path, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(CellAttributes(sheet, "A6"), "r=A6 s=1 ph=1 t=s");
    EXPECT_EQ(CellAttributes(sheet, "B6"), "r=B6 s=1 ph=1");
}

// Two sheets over one worksheet part would each be written to it, and one sheet's cells lost: such
// a template is refused when it is opened, with the part named.
TEST(ResavedTemplate, TwoSheetsNamingOneWorksheetPartAreRefused) {
    testing_support::TempFolder folder;
    const std::string good = folder.file("good.xlsx");
    testing_support::WriteSpreadsheetStyleWorkbook(good);
    const struct {
        const char* name;
        const char* part;
        const char* from;
        const char* to;
    } cases[] = {
        {"one relationship for both", "xl/workbook.xml", "r:id=\"rId2\"", "r:id=\"rId1\""},
        {"two relationships, one part", "xl/_rels/workbook.xml.rels", "Target=\"worksheets/sheet2.xml\"",
         "Target=\"../xl/worksheets/./sheet1.xml\""},
        {"an absolute target", "xl/_rels/workbook.xml.rels", "Target=\"worksheets/sheet2.xml\"",
         "Target=\"/xl/worksheets/sheet1.xml\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::xlsx::Package package;
        ASSERT_TRUE(platform::xlsx::Package::Load(good, package).ok());
        std::string xml = *package.Find(c.part);
        const std::size_t at = xml.find(c.from);
        ASSERT_NE(at, std::string::npos);
        xml.replace(at, std::string(c.from).size(), c.to);
        package.Put(c.part, xml);
        const std::string bad = folder.file("bad.xlsx");
        ASSERT_TRUE(package.Save(bad).ok());

        std::unique_ptr<Workbook> workbook;
        const platform::xlsx::Status opened = Workbook::Open(bad, workbook);
        EXPECT_FALSE(opened.ok());
        EXPECT_FALSE(workbook);
        EXPECT_NE(opened.why().find("two sheets name the worksheet part xl/worksheets/sheet1.xml"),
                  std::string::npos)
            << opened.why();
    }
}

}  // namespace
