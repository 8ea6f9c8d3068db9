#pragma once
// A printer that speaks the command protocol over TCP on 127.0.0.1 and
// answers discovery datagrams there, for tests and for trying the program
// without a printer. One connection is served at a time, as a printer does.
// Every query is answered with plausible values in its reply form; a test
// can script any answer (SetReply) or fault (InjectFault).
// It takes the job sequences of every printer family: F103 and the layers
// (ZUF); F353, F367, F355, F103 and the layers (Vemmo); F508, F501 and the
// preview, F500, the header parts and the layers (Android).
//
// Job data follows the library's framing: after the announcement the sender
// asks for its send credit (F117 or F503) and then writes exactly that many
// bytes of the job stream, or fewer for the last block. The stream is a run
// of frames, each a little-endian uint32 length and that many bytes (the
// header parts of the Android family first, then one frame per layer),
// closed by the length 0xFFFFFFFF. The simulator parses the frames as they
// arrive and keeps each received job for the test.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jov::testing {

class PrinterSimulator {
  public:
    enum class Fault {
        Silence,        // read the request, answer nothing
        ForeignNumber,  // answer with another command's number
        NotOk,          // answer with the number and "ERR"
        Split,          // send the reply in two segments, 30 ms apart
        Drop,           // close the connection instead of answering
        Late,           // answer after Options::lateReplyMs
    };

    struct AccessPoint {
        std::string ssid;
        std::string c = "6";
        std::string s = "3";
        std::string key;
    };

    struct Job {
        std::vector<std::string> announcements;         // request lines of the job, in order
        std::vector<std::vector<std::uint8_t>> frames;  // header parts, then layers
        std::vector<std::uint8_t> preview;
        bool complete = false;   // the end frame arrived
        bool cancelled = false;  // F104 S2 arrived
        std::string error;       // what the simulator found wrong, empty when fine
    };

    struct Options {
        std::string serial = "SN0001";
        std::string model = "Zerin 1.0";
        std::string version = "1.0.3";
        std::string nickname = "Lab Printer";
        /// Replies to F102 after "F102 OK ", taken in turn; the last one repeats.
        std::vector<std::string> statuses = {"S0"};
        /// Send credits, taken in turn; the last one repeats.
        std::vector<std::uint64_t> credits = {64 * 1024};
        std::vector<AccessPoint> accessPoints = {{"Lab Net", "6", "3", "secret"}};
        bool crlf = false;  // end replies with CR LF instead of LF
        bool answerDiscovery = true;
        int lateReplyMs = 600;  // delay of Fault::Late
    };

    PrinterSimulator();
    explicit PrinterSimulator(Options options);
    ~PrinterSimulator();
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    /// Listens on ephemeral (or the given) ports of 127.0.0.1.
    bool Start(unsigned short tcpPort = 0, unsigned short udpPort = 0);
    void Stop();

    unsigned short TcpPort() const { return tcpPort_; }
    unsigned short UdpPort() const { return udpPort_; }

    /// The next `times` requests of that command number (0: any) meet the fault.
    void InjectFault(int command, Fault fault, int times = 1);
    /// Every later request that equals `request` or begins with it and a
    /// space ("F177" matches "F177 S3") is answered with `reply` (sent as
    /// given, then the line end; nothing for an empty reply) instead of the
    /// simulator's own answer.
    void SetReply(const std::string& request, std::string reply);
    void ClearReplies();
    void SetStatuses(std::vector<std::string> statuses);
    void SetCredits(std::vector<std::uint64_t> credits);

    /// Every request line received (without its line end), in order.
    std::vector<std::string> Requests() const;
    std::vector<Job> Jobs() const;
    /// Raw firmware bytes received after F106, F160 and F506, by command.
    std::map<int, std::vector<std::uint8_t>> Firmware() const;
    std::string Nickname() const;
    std::string JoinedSsid() const;
    int Connections() const { return connections_.load(); }
    int DiscoveryRequests() const { return discoveries_.load(); }
    /// Waits until `count` jobs are complete or cancelled (false after 10 s).
    bool WaitForJobEnd(std::size_t count = 1);

  private:
    struct Client;
    void ServeTcp();
    void ServeUdp();
    void Handle(int fd);
    bool Answer(Client& client, const std::string& line);
    std::string Reply(Client& client, const std::string& line, int number);
    bool TakeRaw(Client& client, std::uint64_t count, std::vector<std::uint8_t>& out);
    bool TakeJobBlock(Client& client, std::uint64_t credit);
    bool TakeFault(int number, Fault& fault);

    Options options_;
    int listenFd_ = -1;
    int udpFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    unsigned short tcpPort_ = 0;
    unsigned short udpPort_ = 0;
    std::thread tcpThread_;
    std::thread udpThread_;
    std::atomic<int> connections_{0};
    std::atomic<int> discoveries_{0};

    mutable std::mutex mutex_;
    std::condition_variable jobEnded_;
    struct Injected {
        int command;
        Fault fault;
        int times;
    };
    std::vector<Injected> faults_;
    std::vector<std::pair<std::string, std::string>> scripted_;
    std::vector<std::string> requests_;
    std::vector<Job> jobs_;
    std::map<int, std::vector<std::uint8_t>> firmware_;
    std::size_t statusIndex_ = 0;
    std::size_t creditIndex_ = 0;
    std::string joinedSsid_;
    bool zCompensation_ = false;
    int laserPower_ = 100;
    int lastUpdatedIndex_ = 0;
};

}  // namespace jov::testing
