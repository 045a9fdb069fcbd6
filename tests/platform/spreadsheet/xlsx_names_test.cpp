#include "platform/spreadsheet/xlsx_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SheetNames, RefusedAsASpreadsheetRefusesThem) {
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"Канал 1", true},
        {std::string(31, 'x'), true},
        {std::string(32, 'x'), false},
        {"Ж" + std::string(30, 'x'), true},  // characters, not bytes, are counted
        {"", false},
        {"a:b", false},
        {"a\\b", false},
        {"a/b", false},
        {"a?b", false},
        {"a*b", false},
        {"a[b", false},
        {"a]b", false},
        {"'quoted", false},
        {"quoted'", false},
        {"it's", true},
        {"History", false},
        {"history", false},
        {"Histories", true},
        {"tab\there", false},
        {"\xff\xfe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::xlsx::CheckSheetName(c.name).ok(), c.accepted) << c.name;

    EXPECT_TRUE(platform::xlsx::SameName("Канал Ёж", "КАНАЛ ёЖ"));
    EXPECT_TRUE(platform::xlsx::SameName("ÄÖÜ Ω", "äöü ω"));
    EXPECT_FALSE(platform::xlsx::SameName("Канал 1", "Канал 2"));
}

}  // namespace
