/*
 * Maps a command number to the class that implements it and builds an instance on request.
 * CreateCommand searches a constant table by bisection and FactoryNumbers lists the same table, so
 * a new entry reaches both. The entries must stay in ascending order, or the search can miss
 * numbers that are present.
 */
#include <algorithm>

#include "Commands.h"

namespace Jov::Command {
namespace {

using Maker = std::unique_ptr<CommandBase> (*)(IConnect*, const Texts&);

// Gives the different constructors one common signature, so that a plain function pointer fits in
// the table.
template <typename C>
std::unique_ptr<CommandBase> Make(IConnect* connection, const Texts& parameters) {
    return std::make_unique<C>(connection, parameters);
}

struct Entry {
    int number;
    Maker make;
};

// JOV_ENTRY(190) becomes the number 190 with Make<F190Cmd>, which ties each number to its class
// name.
#define JOV_ENTRY(N) \
    { N, &Make<F##N##Cmd> }
// The commands the factory builds, ascending. 140, 141, 353, 355, 356, 367,
// 369, 370, 500, 501 and 508 are built only by their own users.
constexpr Entry kCatalogue[] = {
    JOV_ENTRY(101), JOV_ENTRY(102), JOV_ENTRY(103), JOV_ENTRY(104), JOV_ENTRY(105), JOV_ENTRY(106),
    JOV_ENTRY(107), JOV_ENTRY(108), JOV_ENTRY(109), JOV_ENTRY(110), JOV_ENTRY(111), JOV_ENTRY(112),
    JOV_ENTRY(117), JOV_ENTRY(120), JOV_ENTRY(121), JOV_ENTRY(122), JOV_ENTRY(155), JOV_ENTRY(156),
    JOV_ENTRY(157), JOV_ENTRY(159), JOV_ENTRY(160), JOV_ENTRY(166), JOV_ENTRY(169), JOV_ENTRY(170),
    JOV_ENTRY(171), JOV_ENTRY(174), JOV_ENTRY(175), JOV_ENTRY(176), JOV_ENTRY(177), JOV_ENTRY(186),
    JOV_ENTRY(188), JOV_ENTRY(189), JOV_ENTRY(190), JOV_ENTRY(191), JOV_ENTRY(192), JOV_ENTRY(194),
    JOV_ENTRY(196), JOV_ENTRY(197), JOV_ENTRY(198), JOV_ENTRY(301), JOV_ENTRY(303), JOV_ENTRY(310),
    JOV_ENTRY(319), JOV_ENTRY(327), JOV_ENTRY(332), JOV_ENTRY(335), JOV_ENTRY(366), JOV_ENTRY(503),
    JOV_ENTRY(504), JOV_ENTRY(506), JOV_ENTRY(507), JOV_ENTRY(515), JOV_ENTRY(550), JOV_ENTRY(708),
    JOV_ENTRY(807), JOV_ENTRY(839),
};
#undef JOV_ENTRY

}  // namespace

std::unique_ptr<CommandBase> CreateCommand(IConnect* connection, int number,
                                           const Texts& parameters) {
    const auto* end = std::end(kCatalogue);
    const auto* it = std::lower_bound(std::begin(kCatalogue), end, number,
                                      [](const Entry& e, int n) { return e.number < n; });
    // lower_bound stops at the first entry not below the number: 113 lands on 117 and 900 on the
    // end, and both give null.
    if (it == end || it->number != number) return nullptr;
    return it->make(connection, parameters);
}

const std::vector<int>& FactoryNumbers() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::vector<int> numbers = [] {
        std::vector<int> list;
        for (const Entry& e : kCatalogue) list.push_back(e.number);
        return list;
    }();
    return numbers;
}

}  // namespace Jov::Command
