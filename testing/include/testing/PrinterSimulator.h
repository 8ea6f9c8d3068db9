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
// Scriptable at run time: the F102 status sequence, the resin (F105, F120)
// and tank (F301) a polling client sees change, a print that advances layer
// by layer (after a job arrived, or started by the test) and then reports
// its finish for a while, the firmware
// versions that a completed update changes, and the job records
// (F157, F169, F174 to F177). Discovery is answered on every UDP port given.
//
// Job data follows the library's framing: after the announcement the sender
// asks for its send credit (F117 or F503) and then writes exactly that many
// bytes of the job stream, or fewer for the last block. The stream is a run
// of frames, each a little-endian uint32 length and that many bytes (the
// header parts of the Android family first, then one frame per layer),
// closed by the length 0xFFFFFFFF. The simulator parses the frames as they
// arrive and keeps each received job for the test.
#include <atomic>
#include <chrono>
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
        Garbage,        // answer with a line that is no reply
        Stall,          // answer, then read nothing more: the peer's writes back up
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
        std::size_t frameCount = 0;                     // frames received, also when not kept
        std::uint64_t frameBytes = 0;
        std::vector<std::uint8_t> preview;
        bool complete = false;   // the end frame arrived
        bool cancelled = false;  // F104 S2 arrived
        std::string error;       // what the simulator found wrong, empty when fine
    };

    /// What F105 and F120 report of the resin cartridge.
    struct Resin {
        // F105: S, R, C: (a name of several words), V, P, Q.
        int state = 1;
        int remaining = 350;
        std::string name = "Standard Grey";
        /// The cartridge's resin id, numbered as the resin rows of a job
        /// number theirs (position 1 of a power row: 22 Grey E2 and 19
        /// Professional P3 on the Zerin Ultrafine): a job of another resin
        /// is refused before it is sent.
        int v = 2;
        int p = 1;
        std::string q = "25";
        // F120: S, T, N, D, E, L, R.
        int total = 500;
        std::string shortName = "Standard";
        int percent = 80;
        std::string expiry = "20270101";
        std::string lot = "1234";
        int r = 0;
    };

    /// One job record of the printer (F174 to F177 of its index).
    struct JobRecord {
        int x = 1, y = 2, z = 3, layers = 1000;  // F174 X Y Z L
        std::string name = "Job";                // F174 R
        int p = 100, t = 3600, k = 1, q = 0;     // F175 P T K Q
        std::string e = "12.5";                  // F176 E R H A
        int r = 1, h = 2;
        std::string a = "0.05";
        int v = 1;  // F177 V I =
        std::string info = "Job";
        std::string packed = "2406011";
    };

    /// F169 W X Y Z K.
    struct JobCounter {
        int w = 12, x = 10, y = 1, z = 1, k = 0;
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
        /// The TCP port the discovery answer names (0: the simulator's own;
        /// another: a printer whose answer points at a dead port).
        unsigned short discoveryTcpPort = 0;
        /// Further answers to each discovery request, one per TCP port, with
        /// this printer's serial: printers that report the same serial.
        std::vector<unsigned short> twinTcpPorts;
        int lateReplyMs = 600;  // delay of Fault::Late
        /// Discovery ports (0: an ephemeral one each); empty: the one given
        /// to Start.
        std::vector<unsigned short> udpPorts;
        /// A job that arrives complete starts a print of its layers, one
        /// layer every printLayerMs; 0: jobs are only kept.
        int printLayerMs = 0;
        /// After its last layer a print reports its finish (F102 S12) this
        /// long, then the status sequence answers again; 0: at once.
        int finishMs = 5000;
        Resin resin;
        int tankType = 1;  // what API_GetTankType reports: 0 none, 1 (T_T1), 2 (T_T0)
        /// Versions before and after a completed firmware update: the engine
        /// (F101 V, changed by F106), the panel (F310 V, by F160) and the
        /// panel system (F504 V, by F506 and then F507).
        std::string panelVersion = "2.1";
        std::string androidVersion = "9.0";
        std::string updatedVersion = "1.0.4";
        std::string updatedPanelVersion = "2.2";
        std::string updatedAndroidVersion = "9.1";
        /// After an update the printer restarts: the connection closes.
        bool restartAfterUpdate = false;
        /// Job records, index 1 first; empty: every index has a made-up record.
        std::vector<JobRecord> jobRecords;
        JobCounter jobCounter;
        /// Keep the bytes of received frames (false: only count them, for
        /// benchmarks that send large jobs).
        bool keepFrames = true;
        /// A printer that goes silent with its connection open: from this
        /// long after Start (-1: never) it reads every request and answers
        /// none for silentForMs (-1: for good), then answers again.
        int silentAfterMs = -1;
        int silentForMs = -1;
        /// A job whose layers have arrived to this percent of the count its
        /// F103 announced (-1: never; never all of them) is read no
        /// further: its next credit query goes unanswered, the connection
        /// stays open and unread until Stop (the sender's writes back up),
        /// and the printer serves the next connection meanwhile.
        int stallJobAtPercent = -1;
        /// Once a firmware image has arrived (F106, F160, F506) the printer
        /// goes silent as SetSilent(true) makes it, its connection open.
        bool silentAfterFirmware = false;
    };

    PrinterSimulator();
    explicit PrinterSimulator(Options options);
    ~PrinterSimulator();
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    /// Listens on ephemeral (or the given) ports of 127.0.0.1; discovery on
    /// Options::udpPorts when given.
    bool Start(unsigned short tcpPort = 0, unsigned short udpPort = 0);
    /// Stops at once, as a printer that is switched off: an open connection
    /// closes, also in the middle of a job.
    void Stop();

    unsigned short TcpPort() const { return tcpPort_; }
    unsigned short UdpPort() const { return udpPorts_.empty() ? 0 : udpPorts_[0]; }
    std::vector<unsigned short> UdpPorts() const { return udpPorts_; }

    /// While silent, every request is read and none answered (discovery
    /// too); the connection stays open.
    void SetSilent(bool silent) { silent_.store(silent); }
    /// Silent now, by SetSilent or by the options' window.
    bool Silent() const;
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
    /// SetCredits and InjectFault at once, so that no request is answered
    /// with the new credits before the fault is armed.
    void SetCreditsAndFault(std::vector<std::uint64_t> credits, int command, Fault fault,
                            int times = 1);
    void SetResin(Resin resin);
    /// The cartridge's resin id (Resin::v) alone.
    void SetResinId(int id);
    void SetTankType(int type);
    void SetJobRecords(std::vector<JobRecord> records);
    void SetJobCounter(JobCounter counter);
    /// A print of `layers` layers, one every layerMs: F102 reports S1 with
    /// the layer (L), the seconds spent printing so far (T), the layer count (R) and the
    /// percent done (C), F107 the totals; after the last layer S12 (finished)
    /// for Options::finishMs, then the status sequence answers again.
    void StartPrint(int layers, int layerMs);
    /// Ends a print at once, without its finish.
    void StopPrint();
    /// A print's layers are being exposed (not during its finish).
    bool Printing() const;
    /// A print has ended and reports its finish now.
    bool Finishing() const;
    /// The engine version that F101 reports now.
    std::string Version() const;

    /// Every request line received (without its line end), in order.
    std::vector<std::string> Requests() const;
    std::vector<Job> Jobs() const;
    /// Raw firmware bytes received after F106, F160 and F506, by command.
    std::map<int, std::vector<std::uint8_t>> Firmware() const;
    std::string Nickname() const;
    std::string JoinedSsid() const;
    int Connections() const { return connections_.load(); }
    /// Connections left open and unread by Options::stallJobAtPercent.
    int StalledConnections() const;
    /// Whether the peer has closed (or shut down) every stalled connection;
    /// false while there is none.
    bool StalledConnectionsClosedByPeer() const;
    int DiscoveryRequests() const { return discoveries_.load(); }
    /// Waits until `count` jobs are complete or cancelled (false after 10 s,
    /// at the time scale of TimeScale.h).
    bool WaitForJobEnd(std::size_t count = 1);

  private:
    struct Client;
    void ServeTcp();
    void ServeUdp();
    /// Serves one connection; true when it is to stay open, unread.
    bool Handle(int fd);
    /// Whether the job's layers have arrived to Options::stallJobAtPercent.
    bool StallsNow(const Job& job) const;
    bool Answer(Client& client, const std::string& line);
    std::string Reply(Client& client, const std::string& line, int number);
    bool TakeRaw(Client& client, std::uint64_t count, std::vector<std::uint8_t>& out);
    bool TakeJobBlock(Client& client, std::uint64_t credit);
    bool TakeFault(int number, Fault& fault);
    /// Under mutex_: the print's status (S1 while printing, S12 during its
    /// finish), or empty when none runs.
    std::string PrintStatus() const;
    void StartPrintLocked(int layers, int layerMs);
    void WaitForStop(int fd);

    Options options_;
    int listenFd_ = -1;
    std::vector<int> udpFds_;
    int wakePipe_[2] = {-1, -1};
    unsigned short tcpPort_ = 0;
    std::vector<unsigned short> udpPorts_;
    std::thread tcpThread_;
    std::thread udpThread_;
    std::atomic<int> connections_{0};
    std::atomic<int> discoveries_{0};
    std::atomic<bool> silent_{false};
    std::chrono::steady_clock::time_point started_;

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
    std::vector<int> stalledFds_;
    std::vector<Job> jobs_;
    std::map<int, std::vector<std::uint8_t>> firmware_;
    std::size_t statusIndex_ = 0;
    std::size_t creditIndex_ = 0;
    std::string joinedSsid_;
    bool zCompensation_ = false;
    int laserPower_ = 100;
    int lastUpdatedIndex_ = 0;
    mutable struct Print {
        bool active = false;  // a print was started and its finish is not over
        int layers = 0;
        int layerMs = 0;
        int finishMs = 5000;
        std::chrono::steady_clock::time_point start;
    } print_;
    int totalLayers_ = 1000;  // F107 L and T: the last print's totals
    int totalSeconds_ = 3600;
    bool androidReceived_ = false;
    std::string scaling_[3] = {
        "10000", "10000", "10000"};  // F369, set by F370  // F506 data arrived, F507 installs it
};

}  // namespace jov::testing
