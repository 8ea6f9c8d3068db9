#pragma once
// Makes a started printer simulator on loopback the library's chosen device:
// discovery on its UDP port (the loopback address only), then the first
// device found.
#include <cstdlib>

#include "jovconnect/JovConnect.h"
#include "testing/PrinterSimulator.h"

namespace jov::bench {

inline bool ChooseSimulator(const jov::testing::PrinterSimulator& simulator) {
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
    API_Initial();
    API_SetUpdPort(simulator.UdpPort());
    char id[128];
    char* ids[] = {id};
    int count = 1;
    return API_GetDeviceList(1, ids, &count, 128, 200) == 0 && API_ChooseDevice(1, 0) == 0;
}

}  // namespace jov::bench
