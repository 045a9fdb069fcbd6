/*
 * Checks that TodayText gives the local date of the wall clock as year.month.day, with month and
 * day padded to two digits. Each case installs a fixed clock, reads the text and puts the previous
 * clock back before the next case; one case is a minute before midnight.
 */
#include "app/model/today_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/system/clock.h"

namespace {

// mktime reads the fields as local time, and tm_isdst = -1 lets it decide daylight saving.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(TodayText, IsTheLocalDate) {
    const struct {
        std::chrono::system_clock::time_point now;
        const char* text;
    } cases[] = {
        {LocalTime(2024, 3, 7, 12, 0), "2024.03.07"},
        {LocalTime(1999, 12, 31, 23, 59), "1999.12.31"},
        {LocalTime(2030, 1, 1, 0, 0), "2030.01.01"},
    };
    for (const auto& c : cases) {
        const platform::WallClock previous = platform::SetWallClock([&] { return c.now; });
        EXPECT_STREQ(TodayText(), c.text);
        platform::SetWallClock(previous);
    }
}

}  // namespace
