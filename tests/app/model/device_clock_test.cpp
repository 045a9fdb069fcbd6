#include "app/model/device_clock.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/printers.h"

namespace {

std::string Hex(const TClockBlock& block) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : block) {
        if (!text.empty()) text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

TEST(ClockBlock, PacksTheDateAndTimeAsTheInstrumentKeepsThem) {
    struct Case {
        QDate date;
        QTime time;
        const char* block;
    } cases[] = {
        {{2025, 12, 31}, {9, 5, 7}, "80 00 07 05 09 71 12 00 00 00 00 00 00 00 00 00 19"},
        {{2024, 6, 1}, {23, 59, 59, 999}, "80 00 59 59 23 01 06 00 00 00 00 00 00 00 00 00 18"},
        {{2024, 2, 29}, {0, 0, 0}, "80 00 00 00 00 29 02 00 00 00 00 00 00 00 00 00 18"},
        {{2000, 1, 1}, {12, 0, 0}, "80 00 00 00 12 01 01 00 00 00 00 00 00 00 00 00 00"},
        {{2255, 10, 20}, {1, 2, 3}, "80 00 03 02 01 E0 10 00 00 00 00 00 00 00 00 00 FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(PackDateTime(c.date, c.time)), c.block) << c.date.toString().toStdString();
}

TEST(ClockBlock, OnlyYearsTheYearByteCarriesFit) {
    EXPECT_FALSE(ClockYearFits({1999, 12, 31}));
    EXPECT_TRUE(ClockYearFits({2000, 1, 1}));
    EXPECT_TRUE(ClockYearFits({2255, 12, 31}));
    EXPECT_FALSE(ClockYearFits({2256, 1, 1}));
    EXPECT_FALSE(ClockYearFits(ZeroDate()));
    EXPECT_FALSE(ClockYearFits(QDate()));
}

TEST(ClockBlock, TimeFieldsDecodeWithTheirFlagBitsMasked) {
    struct Case {
        const char* text;  // from the answer's fifth character: seconds, minutes, hours
        std::optional<QTime> time;
    } cases[] = {
        {"5959A3", QTime(23, 59, 59)},  // bits 7-6 of the hours byte are flags
        {"070509", QTime(9, 5, 7)},
        {"000000B192", QTime(0, 0, 0)},
        {"0000e1", QTime(21, 0, 0)},
        {"600000", std::nullopt},  // 60 seconds
        {"006000", std::nullopt},
        {"000024", std::nullopt},
        {"0A0000", std::nullopt},  // a units digit that is no decimal digit
        {"00;000", std::nullopt},
        {"59593", std::nullopt},  // too short: nothing beyond the text is read
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceTimeFromHex(c.text), c.time) << c.text;
}

TEST(ClockBlock, DayAndMonthDecodeInALeapYearSoThat29FebruaryStays) {
    struct Case {
        const char* text;  // from the answer's eleventh character: day (with the year bits), month
        std::optional<QDate> date;
    } cases[] = {
        {"B192", QDate(2000, 12, 31)},  // flag bits of both bytes masked
        {"2902", QDate(2000, 2, 29)},  {"6902", QDate(2000, 2, 29)}, {"0101", QDate(2000, 1, 1)},
        {"3002", std::nullopt},        {"0001", std::nullopt},  // day 0
        {"0113", std::nullopt},                                 // month 13
        {"010", std::nullopt},         {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceDateFromHex(c.text), c.date) << c.text;
}

TEST(ClockBlock, TheYearByteCompletesTheDate) {
    struct Case {
        QDate dayAndMonth;
        int yearByte;
        std::optional<QDate> date;
    } cases[] = {
        {{2000, 2, 29}, 24, QDate(2024, 2, 29)},
        {{2000, 2, 29}, 25, std::nullopt},
        {{2000, 12, 31}, 255, QDate(2255, 12, 31)},
        {ZeroDate(), 25, QDate(2025, 12, 30)},  // an invalid day and month keep the zero date's
        {{2000, 1, 1}, 2147483647, std::nullopt},
        {QDate(), 24, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceDateInYear(c.dayAndMonth, c.yearByte), c.date) << c.yearByte;

    EXPECT_EQ(YearFromText("24"), 24);
    EXPECT_EQ(YearFromText(" 7;"), 7);
    EXPECT_EQ(YearFromText(""), 0);
    EXPECT_EQ(YearFromText("abc"), 0);
    EXPECT_EQ(YearFromText("99999999999"), 0);
}

TEST(ClockBlock, OnlyARunningClockInTheLastSecondsOfAYearTurnsItSoon) {
    struct Case {
        const char* block;  // the clock block's answer from byte 0
        bool soon;
    } cases[] = {
        {"0000575923B112", true},                        // 23:59:57 on 31 December, the margin's first second
        {"0000595923B112", true},                        // 23:59:59
        {"00005959A3F112", true},                        // flag bits masked
        {"0000565923B112", false},                       // 23:59:56
        {"0000595923B1120000000000000000000019", true},  // the whole block
        {"0000000000B112", false},                       // midnight at the start of the day
        {"0000595923B012", false},                       // 30 December
        {"0000595923B111", false},                       // 31 November is no date
        {"0000595923B101", false},                       // 31 January
        {"8000595923B112", false},                       // the clock stands still
        {"0000595923B11", false},                        // too short to hold the month
        {"0000-95923B112", false},                       // a time that is no number
        {"", false},                                     // no answer
    };
    for (const Case& c : cases) EXPECT_EQ(ClockTurnsYearSoon(c.block), c.soon) << c.block;
}

// The wait for the year to turn: one read after another, each with the tick counts of its request
// and its answer, and whether the write waits on.
TEST(ClockBlock, AWriteWaitsForTheYearToTurnNoLongerThanItsBoundAndNotForAStandingClock) {
    struct Read {
        const char* block;
        std::uint32_t askedMs;
        std::uint32_t answeredMs;
        bool waits;
    };
    const struct {
        const char* name;
        std::vector<Read> reads;
    } cases[] = {
        {"clear of the turn", {{"0000565923B112", 0, 20, false}}},
        {"counting to the turn",
         {{"0000575923B112", 0, 20, true},
          {"0000585923B112", 1000, 1020, true},
          {"0000595923B112", 2000, 2020, true},
          {"0000000080C101", 3000, 3020, false}}},
        {"standing a second",
         {{"0000585923B112", 0, 20, true},
          {"0000585923B112", 900, 920, true},
          {"0000585923B112", 1020, 1040, false}}},
        {"slow answers of a standing clock",
         {{"0000585923B112", 0, 600, true},
          {"0000585923B112", 800, 1400, true},
          {"0000585923B112", 1600, 2200, false}}},
        {"a clock slower than time, up to the bound",
         {{"0000575923B112", 0, 20, true},
          {"0000585923B112", 3000, 3020, true},
          {"0000595923B112", 4980, kYearTurnWaitMs, false}}},
    };
    for (const auto& c : cases) {
        YearTurnWait wait;
        for (const Read& r : c.reads)
            EXPECT_EQ(wait.MustWait(r.block, r.askedMs, r.answeredMs), r.waits)
                << c.name << ", " << r.block << " at " << r.askedMs;
    }
}

}  // namespace
