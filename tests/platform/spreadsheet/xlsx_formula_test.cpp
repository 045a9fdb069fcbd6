#include "platform/spreadsheet/xlsx_formula.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/xlsx/xlsx_refs.h"

namespace {

using platform::xlsx::RowShift;

TEST(Formulas, ReferencesFollowMovedRowsOfTheirSheet) {
    const std::optional<std::string> onData = "Data";
    const std::optional<std::string> onOther = "Other";
    const struct {
        const char* formula;
        std::optional<std::string> home;
        RowShift shift;
        std::optional<std::string> expected;
    } cases[] = {
        {"SUM(B5:B14)*$C$20", onData, RowShift::Insert(10, 1), "SUM(B5:B15)*$C$21"},
        {"B4+B10", onData, RowShift::Insert(10, 2), "B4+B12"},
        {"A1:A3", onData, RowShift::Insert(10, 1), "A1:A3"},
        {"$5:$9", onData, RowShift::Insert(7, 1), "$5:$10"},  // whole rows
        {"A:C", onData, RowShift::Insert(1, 5), "A:C"},       // whole columns stay
        {"B10", onOther, RowShift::Insert(5, 1), "B10"},      // another sheet's own cells
        {"Data!B10+B10", onOther, RowShift::Insert(5, 1), "Data!B11+B10"},
        {"'data'!$B$10", onOther, RowShift::Insert(5, 1), "'data'!$B$11"},  // names ignore case
        {"\"B10\"&B10", onData, RowShift::Insert(5, 1), "\"B10\"&B11"},     // texts are texts
        {"LOG10(B10)+ROUND(B10,2)", onData, RowShift::Insert(5, 1), "LOG10(B11)+ROUND(B11,2)"},
        {"_xlfn.STDEV.S(B5:B9)", onData, RowShift::Delete(6, 2), "_xlfn.STDEV.S(B5:B7)"},
        {"1.5E+3*B10", onData, RowShift::Insert(1, 1), "1.5E+3*B11"},
        {"#REF!+B10", onData, RowShift::Insert(1, 1), "#REF!+B11"},
        {"SUM(B5:B9)", onData, RowShift::Delete(5, 5), std::nullopt},  // its cells are gone
        {"B7", onData, RowShift::Delete(7, 1), std::nullopt},
        {"B7", onData, RowShift::Insert(1048576, 1), "B7"},
        {"Table1[Column]", onData, RowShift::Insert(1, 1), std::nullopt},  // beyond this reader
        {"[1]Data!A1", onData, RowShift::Insert(1, 1), std::nullopt},
        {"Name1:Name2", onData, RowShift::Insert(1, 1), std::nullopt},
        {"'Канал 1'!$A$1:$H$50", std::nullopt, RowShift::Insert(32, 3), "'Канал 1'!$A$1:$H$50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::xlsx::ShiftFormulaRows(c.formula, c.home, "Data", c.shift), c.expected)
            << c.formula;
    }
    // A defined name refers only through its qualified references.
    EXPECT_EQ(platform::xlsx::ShiftFormulaRows("'Канал 1'!$A$1:$H$50,'Канал 1'!$1:$2", std::nullopt,
                                               "КАНАЛ 1", RowShift::Insert(2, 3)),
              "'Канал 1'!$A$1:$H$53,'Канал 1'!$1:$5");
}

TEST(Formulas, RenamingASheetRewritesItsReferencesOnly) {
    const struct {
        const char* formula;
        const char* to;
        const char* expected;
    } cases[] = {
        {"'Old name'!A1+Other!B2", "New", "New!A1+Other!B2"},
        {"'OLD NAME'!A1", "Канал 2", "'Канал 2'!A1"},
        {"'Old name'!A1", "It's", "'It''s'!A1"},
        {"'Old name'!A1", "A1", "'A1'!A1"},  // a name that reads as a cell is quoted
        {"'Old name'!A1", "R2C3", "'R2C3'!A1"},
        {"Sheet1!A1", "Whatever", "Sheet1!A1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::xlsx::RenameSheetInFormula(c.formula, "Old name", c.to), c.expected) << c.formula;
    }
}

}  // namespace
