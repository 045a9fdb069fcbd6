#include "app/model/today_text.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/system/clock.h"

const char* TodayText() {
    static char buffer[11];
    const std::time_t now = std::chrono::system_clock::to_time_t(platform::WallClockNow());
    std::tm local{};
    localtime_r(&now, &local);
    // "%04d.%02d.%02d", digit by digit.
    const auto put = [](char* at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
    };
    put(buffer, std::clamp(local.tm_year + 1900, 0, 9999), 4);
    buffer[4] = '.';
    put(buffer + 5, std::clamp(local.tm_mon + 1, 1, 12), 2);
    buffer[7] = '.';
    put(buffer + 8, std::clamp(local.tm_mday, 1, 31), 2);
    buffer[10] = '\0';
    return buffer;
}
