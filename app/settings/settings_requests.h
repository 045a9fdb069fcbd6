#pragma once

#include <cstdint>
#include <string_view>

// The settings page's requests to the instrument the link check chose, on the main port; nothing
// goes out while the window has no port.
namespace settings_requests {

void Read(int reg, int memory, int dataType);
void Write(int reg, int memory, int dataType, int value);
void WriteBlock(int reg, int memory, const std::uint8_t* bytes, int count);

// An answer's data as the engine hands it over; empty when it carried none.
inline std::string_view AnswerText(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

}  // namespace settings_requests
