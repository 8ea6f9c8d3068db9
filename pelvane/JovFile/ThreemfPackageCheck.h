#pragma once
// A quick look into a 3MF package before lib3mf reads it. lib3mf 1 holds
// what it inflates and walks a components object once per path to it, and
// neither can be cancelled: a small package can keep it busy for minutes or
// take gigabytes. The check reads the zip directory, weighs the model parts'
// inflated size against the free memory, and streams their XML once to
// measure the component trees against the object-tree limits of the
// standard parser. It reads through libzip, as lib3mf does.
#include <cstdint>
#include <functional>
#include <string>

class ThreemfPackageCheck {
  public:
    enum class Result {
        kFits,
        /// The model parts inflate to more than the free memory allows.
        kNotEnoughMemory,
        /// A component tree holds too many objects or levels, or a cycle.
        kTreeTooLarge,
        /// Not a zip package, or a model part that cannot be scanned.
        kUnreadable,
        kCancelled,
    };

    struct Limits {
        std::uint64_t mostObjects = 0;
        int mostLevels = 0;
        /// Whether bytes more may be taken; null allows any size.
        std::function<bool(std::uint64_t bytes)> memorySufficient;
    };
    /// The standard parser's tree limits and the physical-memory check.
    static Limits DefaultLimits();

    /// keepGoing (may be null) is asked every few megabytes; false cancels.
    static Result Check(const std::string& pathUtf8, const Limits& limits,
                        const std::function<bool()>& keepGoing);
};
