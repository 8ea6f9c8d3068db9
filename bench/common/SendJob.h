#pragma once
// The job of the job-sending benchmarks: written through the print-job
// container, as the program's jobs are, so that the library and the program
// send the same file to the same simulator.
#include <cstddef>
#include <string>

#include "testing/PrinterSimulator.h"

namespace jov::bench {

/// Layers and size of the benchmark job: 1,000 layers of 100 KiB, about
/// 100 MB of layer data.
constexpr int kSendJobLayers = 1000;
constexpr std::size_t kSendJobLayerBytes = 100 * 1024;

/// Writes the job to path (a Zerin 1.0 job, sent layer by layer with F117
/// credits). Layer bytes are a fixed pseudo-random pattern. False when the
/// container refused a step.
bool MakeSendJob(const std::string& path, int layers = kSendJobLayers,
                 std::size_t layerBytes = kSendJobLayerBytes);

/// The bytes the job stream carries: every layer with its 4-byte length and
/// the end mark.
std::size_t SendJobStreamBytes(int layers = kSendJobLayers,
                               std::size_t layerBytes = kSendJobLayerBytes);

/// The simulator the benchmarks send to: 1 MiB send credits; received
/// frames are counted, not kept.
jov::testing::PrinterSimulator::Options SendJobSimulatorOptions();

}  // namespace jov::bench
