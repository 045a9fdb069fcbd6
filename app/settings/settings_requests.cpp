#include "app/settings/settings_requests.h"

#include "link/exchange_state.h"
#include "link/my_comm.h"
#include "link/protocol.h"

namespace settings_requests {

void Read(int reg, int memory, int dataType) {
    if (MainPort == nullptr) return;
    SendRequest(*MainPort, static_cast<std::uint8_t>(DevAddr), CmdRead, reg, memory, dataType);
}

void Write(int reg, int memory, int dataType, int value) {
    if (MainPort == nullptr) return;
    SendRequest(*MainPort, static_cast<std::uint8_t>(DevAddr), CmdWrite, reg, memory, dataType, value);
}

void WriteBlock(int reg, int memory, const std::uint8_t* bytes, int count) {
    if (MainPort == nullptr) return;
    SendHexRequest(*MainPort, static_cast<std::uint8_t>(DevAddr), CmdWrite, reg, memory, bytes, count);
}

}  // namespace settings_requests
