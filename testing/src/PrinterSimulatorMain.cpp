// Runs the printer simulator by hand, so the program can be tried without a
// printer: tools/printer-simulator starts it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing/PrinterSimulator.h"

namespace {

// The one thing the signal handler and main share. volatile sig_atomic_t is a type a handler may
// portably write, so the handler only sets it and leaves stopping and printing to main, where
// calls unfit for a handler are allowed.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// Printed to stdout for --help and to stderr after a bad option. The port defaults and the 1000 ms
// a layer are set in main, so a change there has to be repeated in this text.
const char kUsage[] =
    "usage: printer-simulator [options]\n"
    "Listens on 127.0.0.1 until interrupted and answers the printer protocol.\n"
    "\n"
    "  --tcp-port N          command port (default 6013; 0 picks a free one)\n"
    "  --udp-port N[,N...]   discovery ports, may repeat (default 6013,6014,6015:\n"
    "                        the program searches on one of them by printer type)\n"
    "  --serial S            serial number (default SN0001)\n"
    "  --model M             model name of the identity reply (default \"Zerin 1.0\")\n"
    "  --nickname N          nickname (default \"Lab Printer\")\n"
    "  --version V           engine firmware version (default 1.0.3)\n"
    "  --updated-version V   engine version after a firmware update (default 1.0.4)\n"
    "  --restart-on-update   close the connection after a firmware update\n"
    "  --status TEXT         an F102 status after \"OK\" (\"S0\" idle, \"S3 E42\" an\n"
    "                        error); repeat for a sequence, the last one repeats\n"
    "  --print-layer-ms N    a job that arrives prints, one layer every N ms\n"
    "  --print LAYERS        start printing LAYERS layers at once (with\n"
    "                        --print-layer-ms, default 1000 ms a layer)\n"
    "  --finish-ms N         after its last layer a print reports its finish\n"
    "                        (\"S12\") N ms before the printer is idle (default 5000)\n"
    "  --resin-id N          resin id of the loaded cartridge (F105 V, default 2):\n"
    "                        a job is accepted only for its own resin, numbered as\n"
    "                        the resin rows number theirs (the Zerin Ultrafine: 4\n"
    "                        Purple E1, 22 Grey E2, 19 Professional P3)\n"
    "  --resin-remaining N   remaining resin of the cartridge (F105 R, default 350)\n"
    "  --resin-name TEXT     resin name (F105 C, default \"Standard Grey\")\n"
    "  --tank N              tank as API_GetTankType reports it: 0 none, 1, 2 (default 1)\n"
    "  --credit N            send credit in bytes (default 65536)\n"
    "  --silent-after-ms N   N ms after the start read every request and answer\n"
    "                        none (discovery too), the connection kept open\n"
    "  --silent-for-ms N     with --silent-after-ms: answer again after N ms\n"
    "                        (default: silent for good)\n"
    "  --crlf                end replies with CR LF\n"
    "  --help                this text\n"
    "\n"
    "Point the program at it with JOV_CONNECT_BROADCAST_ADDRESS=127.0.0.1.\n";

// Succeeds only if strtol uses up the whole text and the result lies within low and high, both
// included: "12x" and "" are refused. On failure value keeps what it held. Overflow needs no errno
// check, because strtol then returns LONG_MAX or LONG_MIN, outside the ranges main passes.
bool Number(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (!end || end == text || *end || n < low || n > high) return false;
    value = n;
    return true;
}

// Appends to ports, so a repeated --udp-port adds to the earlier ones. For "6013,6014" the comma
// is at 4, the first item is "6013", start becomes 5, and the second item runs to the end. On
// false, the items before the bad one stay in ports; main exits in that case.
bool Ports(const std::string& text, std::vector<unsigned short>& ports) {
    std::size_t start = 0;
    // The <= lets a trailing comma through to Number: after "6013," start is 5, equal to the size,
    // and the empty item is refused. With < that text would pass.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long port = 0;
        if (!Number(item.c_str(), 0, 65535, port)) return false;
        ports.push_back(static_cast<unsigned short>(port));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    jov::testing::PrinterSimulator::Options options;
    // Kept outside options because they are handed to Start and StartPrint rather than to the
    // constructor.
    long tcpPort = 6013;
    long printLayers = 0;
    std::vector<std::string> statuses;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only a look ahead: the value is consumed by the ++i at the end of the loop body, which
        // the options without a value skip with continue.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--crlf") {
            options.crlf = true;
            continue;
        } else if (arg == "--restart-on-update") {
            options.restartAfterUpdate = true;
            continue;
        } else if (!value) {
            // Must come after the options that take no value, which may stand last, and before the
            // branches below, which read value without checking it for null.
            ok = false;
        } else if (arg == "--tcp-port") {
            ok = Number(value, 0, 65535, tcpPort);
        } else if (arg == "--udp-port") {
            ok = Ports(value, options.udpPorts);
        } else if (arg == "--serial") {
            options.serial = value;
        } else if (arg == "--model") {
            options.model = value;
        } else if (arg == "--nickname") {
            options.nickname = value;
        } else if (arg == "--version") {
            options.version = value;
        } else if (arg == "--updated-version") {
            options.updatedVersion = value;
        } else if (arg == "--status") {
            statuses.push_back(value);
        } else if (arg == "--print-layer-ms") {
            ok = Number(value, 1, 3600000, n);
            // After a failed parse n is still 0 and is stored here, but the !ok check below exits
            // before options is used. The numeric options below work the same way.
            options.printLayerMs = static_cast<int>(n);
        } else if (arg == "--print") {
            ok = Number(value, 1, 1000000, printLayers);
        } else if (arg == "--finish-ms") {
            ok = Number(value, 0, 3600000, n);
            options.finishMs = static_cast<int>(n);
        } else if (arg == "--resin-id") {
            ok = Number(value, 0, 1000, n);
            options.resin.v = static_cast<int>(n);
        } else if (arg == "--resin-remaining") {
            ok = Number(value, -1000000, 1000000, n);
            options.resin.remaining = static_cast<int>(n);
        } else if (arg == "--resin-name") {
            options.resin.name = value;
        } else if (arg == "--tank") {
            ok = Number(value, 0, 2, n);
            options.tankType = static_cast<int>(n);
        } else if (arg == "--silent-after-ms") {
            // The limit 1L << 30 is 1073741824, which fits a 32-bit int, so the cast below loses
            // nothing.
            ok = Number(value, 0, 1L << 30, n);
            options.silentAfterMs = static_cast<int>(n);
        } else if (arg == "--silent-for-ms") {
            ok = Number(value, 0, 1L << 30, n);
            options.silentForMs = static_cast<int>(n);
        } else if (arg == "--credit") {
            ok = Number(value, 0, 1L << 30, n);
            // Assigns a list of one, so a repeated --credit replaces the earlier value, unlike
            // --status and --udp-port, which collect theirs.
            options.credits = {static_cast<std::uint64_t>(n)};
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "printer-simulator: bad option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        // Steps over the value just used. With "--tank 2 --crlf", i goes from 1 to 2 here and to 3
        // in the loop header, where --crlf is read.
        ++i;
    }
    if (!statuses.empty()) options.statuses = statuses;
    // Filled in only after parsing: since Ports appends, defaults set earlier would stay beside
    // the ports the user asked for.
    if (options.udpPorts.empty()) options.udpPorts = {6013, 6014, 6015};
    jov::testing::PrinterSimulator simulator(options);
    if (!simulator.Start(static_cast<unsigned short>(tcpPort))) {
        std::fprintf(stderr, "printer-simulator: cannot listen on 127.0.0.1 (TCP %ld)\n", tcpPort);
        return 1;
    }
    // Number accepts no --print below 1, so 0 here means the option was not given.
    if (printLayers > 0)
        simulator.StartPrint(static_cast<int>(printLayers),
                             options.printLayerMs > 0 ? options.printLayerMs : 1000);
    // Asked of the simulator and not taken from options, so that the line below shows the port
    // really in use when 0 was given.
    std::string udp;
    for (const unsigned short port : simulator.UdpPorts())
        udp += (udp.empty() ? "" : ",") + std::to_string(port);
    std::printf("printer-simulator: %s (%s) on 127.0.0.1, TCP %u, UDP %s\n", options.model.c_str(),
                options.serial.c_str(), simulator.TcpPort(), udp.c_str());
    // Stdout is fully buffered when it goes to a pipe or file, so without the flush a script
    // waiting for this line would not see it while main sleeps in pause.
    std::fflush(stdout);
    // The braces zero sa_flags, so the handler stays installed after the first signal, and a
    // second Ctrl-C during Stop merely sets g_stop again.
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
