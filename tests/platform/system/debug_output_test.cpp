#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/clock.h"

namespace {

// Sets ZKV_DEBUG (or unsets it, for nothing) for the scope's life and restores it after.
class DebugVariable {
  public:
    explicit DebugVariable(const std::optional<std::string>& value) {
        if (const char* old = std::getenv(kName)) previous_ = old;
        if (value)
            setenv(kName, value->c_str(), 1);
        else
            unsetenv(kName);
    }
    ~DebugVariable() {
        if (previous_)
            setenv(kName, previous_->c_str(), 1);
        else
            unsetenv(kName);
    }
    DebugVariable(const DebugVariable&) = delete;
    DebugVariable& operator=(const DebugVariable&) = delete;

  private:
    static constexpr const char* kName = "ZKV_DEBUG";
    std::optional<std::string> previous_;
};

TEST(DebugLine, GoesToStandardErrorOnlyWhenZkvDebugAsksForIt) {
    const platform::ClockHooks previous = platform::SetClockHooks({});
    const struct {
        std::optional<std::string> value;
        bool written;
    } cases[] = {
        {std::nullopt, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true},
    };
    for (const auto& c : cases) {
        const DebugVariable variable(c.value);
        testing::internal::CaptureStderr();
        platform::DebugLine("report: sheet 2 hidden");
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, c.written ? "report: sheet 2 hidden\n" : "") << c.value.value_or("(unset)");
    }
    platform::SetClockHooks(previous);
}

}  // namespace
