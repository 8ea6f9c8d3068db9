// Checks tools/tsan-suppressions.txt under ThreadSanitizer: OpenMP work that
// is correctly synchronised runs without a report ("clean"), while a race of
// our own inside a parallel loop is still reported ("race").
#include <cstdio>
#include <string>
#include <vector>

namespace {

long gShared = 0;

long Clean(const std::vector<int>& values) {
    long sum = 0;
#pragma omp parallel for reduction(+ : sum)
    for (int i = 0; i < int(values.size()); ++i) sum += values[std::size_t(i)];
    long counted = 0;
#pragma omp parallel for
    for (int i = 0; i < int(values.size()); ++i) {
#pragma omp atomic
        ++counted;
    }
    return sum + counted;
}

long Race(const std::vector<int>& values) {
#pragma omp parallel for num_threads(4)
    for (int i = 0; i < int(values.size()); ++i) gShared += values[std::size_t(i)];
    return gShared;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: race_probe clean|race\n");
        return 2;
    }
    const std::vector<int> values(100000, 1);
    const long result = std::string(argv[1]) == "race" ? Race(values) : Clean(values);
    std::printf("%ld\n", result);
    return 0;
}
