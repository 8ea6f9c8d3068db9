// The printer simulator as a person runs it, from the command line.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "ExportsTestSupport.h"
#include "testing/TimeScale.h"

using namespace JovConnectTest;

namespace {

// The simulator as a person runs it: its options script what it answers.
TEST_F(Api, TheSimulatorProgramTakesItsScriptFromTheCommandLine) {
    Start();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, so its first line can be read
    // here. The child closes the read end, which only the test uses.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {PRINTER_SIMULATOR,
                          "--tcp-port",
                          "0",
                          "--udp-port",
                          "0,0",
                          "--serial",
                          "SN-HAND",
                          "--model",
                          "Arvo120 vR",
                          "--tank",
                          "2",
                          "--resin-remaining",
                          "17",
                          "--resin-id",
                          "46",
                          "--print",
                          "50",
                          "--print-layer-ms",
                          "60000",
                          nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, so zero is the only
    // success.
    ASSERT_EQ(::posix_spawn(&pid, PRINTER_SIMULATOR, &actions, nullptr,
                            const_cast<char* const*>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Ended on every path, also after a failed assertion.
    struct Ender {
        // A value above zero means the child has not been waited for yet.
        pid_t pid;
        int fd;
        ~Ender() {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            ::close(fd);
        }
    } ender{pid, out[0]};
    // "printer-simulator: MODEL (SERIAL) on 127.0.0.1, TCP n, UDP a,b"
    std::string line;
    // Reading byte by byte stops right after the first line; it also ends if the child exits
    // without writing one.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    const std::size_t udp = line.find("UDP ");
    ASSERT_NE(udp, std::string::npos) << line;
    // Commas also stand before "TCP" and "UDP", so the search starts at "UDP ". From "UDP
    // 5000,5001" this takes 5001.
    const int second = std::stoi(line.substr(line.find(',', udp) + 1));
    ASSERT_EQ(API_SetUpdPort(second), 0);
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    EXPECT_EQ(API_GetDeviceList(1, ids, &count, 128, jov::testing::ScaledMs(300)), 0);
    EXPECT_STREQ(id, "SN-HAND");
    char text[128];
    API_GetDeviceInfo(text, 1, 0, 2);
    EXPECT_STREQ(text, "Arvo120 vR");
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    int n[3] = {};
    ASSERT_EQ(API_GetPrintingStatus(&n[0], &n[1], &n[2]), 0);
    // With 60000 ms for each layer the print stays on layer 1 for a minute, far longer than these
    // calls need.
    EXPECT_EQ(n[0], 1) << "printing its first layer";
    ASSERT_EQ(API_GetTankType(&n[0]), 0);
    EXPECT_EQ(n[0], 2);
    char t[2][128];
    ASSERT_EQ(API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]), 0);
    EXPECT_EQ(n[1], 17);
    EXPECT_EQ(n[2], 46) << "the cartridge's resin id";
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child has been reaped, so its pid may be reused; zero keeps Ender from killing another
    // process.
    ender.pid = 0;
    // Ending through SIGTERM's default action would make WIFEXITED false: the program has to catch
    // the signal and exit with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
