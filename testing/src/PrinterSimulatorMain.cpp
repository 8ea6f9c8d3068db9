// Runs the printer simulator by hand, so the program can be tried without a
// printer: tools/printer-simulator starts it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/PrinterSimulator.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: printer-simulator [--tcp-port N] [--udp-port N] [--serial S]\n"
                 "                         [--model M] [--nickname N] [--crlf]\n"
                 "Listens on 127.0.0.1 (TCP and UDP port 6013 by default) until interrupted.\n"
                 "Point the program at it with JOV_CONNECT_BROADCAST_ADDRESS=127.0.0.1.\n");
}

bool Port(const char* text, unsigned short& port) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (!end || *end || n < 0 || n > 65535) return false;
    port = static_cast<unsigned short>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    jov::testing::PrinterSimulator::Options options;
    unsigned short tcpPort = 6013;
    unsigned short udpPort = 6013;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--crlf") {
            options.crlf = true;
        } else if (arg == "--tcp-port" && hasValue && Port(argv[i + 1], tcpPort)) {
            ++i;
        } else if (arg == "--udp-port" && hasValue && Port(argv[i + 1], udpPort)) {
            ++i;
        } else if (arg == "--serial" && hasValue) {
            options.serial = argv[++i];
        } else if (arg == "--model" && hasValue) {
            options.model = argv[++i];
        } else if (arg == "--nickname" && hasValue) {
            options.nickname = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }
    jov::testing::PrinterSimulator simulator(options);
    if (!simulator.Start(tcpPort, udpPort)) {
        std::fprintf(stderr, "printer-simulator: cannot listen on 127.0.0.1:%u/%u\n", tcpPort,
                     udpPort);
        return 1;
    }
    std::printf("printer-simulator: %s (%s) on 127.0.0.1, TCP %u, UDP %u\n", options.model.c_str(),
                options.serial.c_str(), simulator.TcpPort(), simulator.UdpPort());
    std::fflush(stdout);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    while (!g_stop) pause();
    simulator.Stop();
    std::printf("printer-simulator: %zu requests, %zu jobs received\n", simulator.Requests().size(),
                simulator.Jobs().size());
    return 0;
}
