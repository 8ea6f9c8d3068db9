#pragma once
// Builds small jobs through the exported interface for the tests.
#include <string>
#include <vector>

namespace jovfile_test {

struct LayerSpec {
    int index;
    std::vector<unsigned char> data;  // empty for an empty layer
};

/// Creates a job of layerCount layers for model (header: layer height 0.1,
/// quality 0, "600") with one power table (0.05, quality flag 1, "1200") and
/// a model, preview and version texts, writes the layers in the given order
/// (with a second power table, 0.1 and "600", before the layer at switchAt,
/// when >= 0) and does not generate.
void BuildJob(const std::string& model, int layerCount, const std::vector<LayerSpec>& layers,
              int switchAt = -1);

/// The bytes of layer i as BuildJob writes them by default.
std::vector<unsigned char> LayerBytes(int i);

std::u16string Wide(const std::string& utf8);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace jovfile_test
