#pragma once
// The printer simulator as the connected printer of the printer control,
// and small print jobs for it, for the print-job classes' tests.
#include <QString>

#include <functional>

#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "testing/PrinterSimulator.h"

namespace printerjob {

/// Finds the simulator through the connection library (discovery on
/// 127.0.0.1) and connects the printer control to it as a network printer
/// of that type; false when that failed.
bool Connect(PrinterControlRefactoring& control, jov::testing::PrinterSimulator& simulator,
             PrinterType type);

/// ConnectToPrinter, and the test's wait for its end (bounded by the call
/// time-out and a second); whether the printer is connected then.
bool ConnectAndWait(PrinterControlRefactoring& control, const SearchingResult& printer,
                    bool startTimer);

/// Runs the test's event loop until done() holds, at most ms; done().
bool WaitForAnswer(const std::function<bool()>& done, int ms = 10000);

/// What a test job carries.
struct JobOptions {
    const char* model = "Arvo120 vR";  ///< printer display name
    int tank = 1;
    bool calibrated = false;
    const char* hardwareId = "";
    const char* fileVersion = "1.6.11.2";
};

/// Writes a two-layer job through the formatting library; false when a step
/// failed.
bool WriteJob(const QString& path, const JobOptions& job);

}  // namespace printerjob
