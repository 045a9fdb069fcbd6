#include "platform/xlsx/xlsx_refs.h"

#include <gtest/gtest.h>

#include "platform/xlsx/xlsx_strings.h"

namespace {

using platform::xlsx::RowShift;

TEST(CellReferences, ColumnsAndCellsRoundTripAndRefuseWhatNamesNoCell) {
    const struct {
        int column;
        const char* name;
    } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : columns) {
        EXPECT_EQ(platform::xlsx::ColumnName(c.column), c.name);
        EXPECT_EQ(platform::xlsx::ColumnNumber(c.name), c.column);
    }
    for (const char* bad : {"", "XFE", "AAAA", "a", "A1"})
        EXPECT_EQ(platform::xlsx::ColumnNumber(bad), 0) << bad;

    EXPECT_EQ(platform::xlsx::ParseCell("B12"), (platform::xlsx::CellAddress{12, 2}));
    EXPECT_EQ(platform::xlsx::ParseCell("XFD1048576"), (platform::xlsx::CellAddress{1048576, 16384}));
    for (const char* bad : {"", "B", "12", "B0", "B012", "$B$12", "b12", "B1048577", "XFE1", "B12 "}) {
        EXPECT_FALSE(platform::xlsx::ParseCell(bad)) << bad;
    }
    const auto area = platform::xlsx::ParseArea("C5:A1");
    ASSERT_TRUE(area);
    EXPECT_EQ(platform::xlsx::AreaName(*area), "A1:C5");
    EXPECT_EQ(platform::xlsx::AreaName(*platform::xlsx::ParseArea("D7")), "D7");
    EXPECT_FALSE(platform::xlsx::ParseArea("A1:"));
    EXPECT_FALSE(platform::xlsx::ParseArea("A:B"));
}

TEST(RowShift, SpansMoveGrowShrinkOrGo) {
    const struct {
        RowShift shift;
        int top, bottom;
        std::optional<std::pair<int, int>> expected;
    } cases[] = {
        // Inserting two rows at 10.
        {RowShift::Insert(10, 2), 3, 9, std::make_pair(3, 9)},      // above: stays
        {RowShift::Insert(10, 2), 10, 12, std::make_pair(12, 14)},  // starting there: moves
        {RowShift::Insert(10, 2), 5, 10, std::make_pair(5, 12)},    // spanning it: grows
        {RowShift::Insert(10, 2), 1048575, 1048576, std::nullopt},  // pushed off the sheet
        {RowShift::Insert(10, 2), 5, 1048576, std::make_pair(5, 1048576)},
        // Deleting rows 10..12.
        {RowShift::Delete(10, 3), 3, 9, std::make_pair(3, 9)},
        {RowShift::Delete(10, 3), 13, 20, std::make_pair(10, 17)},
        {RowShift::Delete(10, 3), 10, 12, std::nullopt},  // wholly inside: goes
        {RowShift::Delete(10, 3), 11, 11, std::nullopt},
        {RowShift::Delete(10, 3), 5, 20, std::make_pair(5, 17)},    // spanning: shrinks
        {RowShift::Delete(10, 3), 5, 11, std::make_pair(5, 9)},     // tail cut off
        {RowShift::Delete(10, 3), 11, 20, std::make_pair(10, 17)},  // head cut off
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shift.Span(c.top, c.bottom), c.expected)
            << (c.shift.inserts() ? "insert " : "delete ") << c.top << ":" << c.bottom;
    }
    EXPECT_EQ(RowShift::Delete(10, 3).Row(11), std::nullopt);
    EXPECT_EQ(RowShift::Delete(10, 3).Row(13), 10);
    EXPECT_EQ(RowShift::Insert(10, 1).Row(1048576), std::nullopt);
}

TEST(RowShift, AreaListsDropWhatIsDeleted) {
    EXPECT_EQ(platform::xlsx::ShiftSqref("A5 B10:C12 D20", RowShift::Insert(10, 1)), "A5 B11:C13 D21");
    EXPECT_EQ(platform::xlsx::ShiftSqref("A5 B10:C12 D20", RowShift::Delete(5, 1)), "B9:C11 D19");
    EXPECT_EQ(platform::xlsx::ShiftSqref("A5", RowShift::Delete(5, 1)), "");
    EXPECT_EQ(platform::xlsx::ShiftSqref("A5 nonsense", RowShift::Delete(5, 1)), std::nullopt);
}

TEST(CellTexts, CharactersXmlCannotCarryAreEscaped) {
    const struct {
        std::string text;
        std::string stored;
    } cases[] = {
        {"Протокол", "Протокол"},
        {"a\tb\nc", "a\tb\nc"},
        {std::string("a\x01"
                     "b",
                     3),
         "a_x0001_b"},
        {"a\rb", "a_x000D_b"},
        {"_x0041_", "_x005F_x0041_"},
        {"_x00", "_x00"},
        {"\xEF\xBF\xBE", "_xFFFE_"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::xlsx::EscapeCellText(c.text), c.stored);
}

}  // namespace
