// Request lines of the commands with fields of their own.
#include <initializer_list>

#include "Commands.h"

namespace Jov::Command {
namespace {

// Whether the parameter count must equal n or may exceed it; surplus parameters are ignored.
enum class Count { Exact, AtLeast };
// What a wrong parameter count gives: no request at all, or the command alone, such as "F108" with
// its line end.
enum class Otherwise { Empty, Bare };

/// "F" + number, then one field per prefix with the parameter in list order,
/// then the closing text and CR LF. A copied parameter with CR or LF gives the
/// empty request; so does a ">" inside the last field of a line closed by ">",
/// which would end that field early.
std::string FieldLine(int number, const Texts& parameters, Count count, std::size_t n,
                      std::initializer_list<const char*> prefixes, Otherwise otherwise,
                      const char* closing = "") {
    // n must not be smaller than the number of prefixes, because the loop below takes one
    // parameter per prefix without checking the index. Each call in this namespace passes equal
    // numbers; keep them equal when adding a field.
    const bool fits = count == Count::Exact ? parameters.size() == n : parameters.size() >= n;
    const std::string head = ConcatText("F", "", number);
    if (!fits) return otherwise == Otherwise::Empty ? std::string() : head + "\r\n";
    std::string line = head;
    std::size_t i = 0;
    for (const char* prefix : prefixes) {
        const std::string& parameter = parameters[i++];
        if (HoldsLineBreak(parameter)) return {};
        // The index has already moved on, so it equals the prefix count exactly while the last
        // field is handled. An empty closing text starts with the terminating zero and skips this
        // check.
        if (*closing == '>' && i == prefixes.size() && parameter.find('>') != std::string::npos)
            return {};
        line += ConcatText(prefix, parameter, "");
    }
    return line + closing + "\r\n";
}

}  // namespace

// The first eleven parameters are sent in this order; further ones are ignored.
std::string F103Cmd::BuildRequest() const {
    return FieldLine(103, parameters, Count::AtLeast, 11,
                     {" S", " L", " T", " R", " V", " C", " E", " H", " Y", " U", " P"},
                     Otherwise::Empty);
}
std::string F104Cmd::BuildRequest() const {
    return FieldLine(104, parameters, Count::Exact, 1, {" S"}, Otherwise::Empty);
}
// Parameters "1" and "20" give "F106 S1 C20" and the line end; any other count gives the empty
// request.
std::string F106Cmd::BuildRequest() const {
    return FieldLine(106, parameters, Count::Exact, 2, {" S", " C"}, Otherwise::Empty);
}
// With any count but two, the bare "F108" line is sent instead of an empty request.
std::string F108Cmd::BuildRequest() const {
    return FieldLine(108, parameters, Count::Exact, 2, {" S", " R"}, Otherwise::Bare);
}
std::string F109Cmd::BuildRequest() const {
    return FieldLine(109, parameters, Count::Exact, 10,
                     {" X", " Y", " Z", " L", " T", " W", " E", " R", " Q", " P"}, Otherwise::Bare);
}
std::string F111Cmd::BuildRequest() const {
    return FieldLine(111, parameters, Count::Exact, 1, {" S"}, Otherwise::Bare);
}
std::string F169Cmd::BuildRequest() const {
    return FieldLine(169, parameters, Count::Exact, 1, {" S"}, Otherwise::Bare);
}
std::string F171Cmd::BuildRequest() const {
    return FieldLine(171, parameters, Count::Exact, 1, {" S"}, Otherwise::Bare);
}
std::string F159Cmd::BuildRequest() const {
    return FieldLine(159, parameters, Count::Exact, 3, {" S", " V", " C"}, Otherwise::Bare);
}
std::string F332Cmd::BuildRequest() const {
    return FieldLine(332, parameters, Count::Exact, 3, {" S", " V", " C"}, Otherwise::Bare);
}
// The empty request has a meaning here: Execute then waits for a reply without sending anything.
std::string F160Cmd::BuildRequest() const {
    return FieldLine(160, parameters, Count::Exact, 2, {" S", " C"}, Otherwise::Empty);
}
std::string F166Cmd::BuildRequest() const {
    return FieldLine(166, parameters, Count::Exact, 1, {" V"}, Otherwise::Bare);
}
std::string F186Cmd::BuildRequest() const {
    return FieldLine(186, parameters, Count::Exact, 1, {" L"}, Otherwise::Bare);
}

// There are two valid forms: five parameters of which the first is "1", or the single parameter
// "2". Everything else gives the empty request. The parameters "1", "0", "1", "Home", "k" become
// "F191 S1 C0 D1 SSID=<Home> KEY=<k>" with the line end.
std::string F191Cmd::BuildRequest() const {
    if (parameters.size() == 5 && parameters[0] == "1") {
        // A line break inside a parameter would end the request early and turn the rest into a
        // line of its own.
        for (const std::string& parameter : parameters)
            if (HoldsLineBreak(parameter)) return {};
        // The SSID and key fields end at ">": one inside would end them early.
        if (parameters[3].find('>') != std::string::npos ||
            parameters[4].find('>') != std::string::npos)
            return {};
        return "F191 S" + parameters[0] + " C" + parameters[1] + " D" + parameters[2] + " SSID=<" +
               parameters[3] + "> KEY=<" + parameters[4] + ">\r\n";
    }
    if (parameters.size() == 1 && parameters[0] == "2") return "F191 S2\r\n";
    return {};
}

// The prefix has no space, so "5" gives "F196=5"; F355 and F367 below do put a space before the
// equals sign.
std::string F196Cmd::BuildRequest() const {
    return FieldLine(196, parameters, Count::Exact, 1, {"="}, Otherwise::Bare);
}
// A fixed line; parameters are not looked at.
std::string F303Cmd::BuildRequest() const {
    return "F303 S\r\n";
}
std::string F319Cmd::BuildRequest() const {
    return FieldLine(319, parameters, Count::Exact, 1, {" X"}, Otherwise::Bare);
}
std::string F504Cmd::BuildRequest() const {
    return FieldLine(504, parameters, Count::AtLeast, 1, {" A"}, Otherwise::Empty);
}
std::string F506Cmd::BuildRequest() const {
    return FieldLine(506, parameters, Count::AtLeast, 3, {" S", " A", " C"}, Otherwise::Empty);
}
std::string F550Cmd::BuildRequest() const {
    // Without parameters the R form is sent, otherwise the W form with the first parameter. The
    // count below therefore always fits, and only a line break in the parameter gives the empty
    // request.
    if (parameters.empty()) return "F550 R\r\n";
    return FieldLine(550, parameters, Count::AtLeast, 1, {" W"}, Otherwise::Empty);
}
std::string F355Cmd::BuildRequest() const {
    return FieldLine(355, parameters, Count::Exact, 2, {" M", " ="}, Otherwise::Bare);
}
std::string F367Cmd::BuildRequest() const {
    return FieldLine(367, parameters, Count::Exact, 1, {" ="}, Otherwise::Bare);
}
std::string F370Cmd::BuildRequest() const {
    return FieldLine(370, parameters, Count::AtLeast, 3, {" X", " Y", " Z"}, Otherwise::Empty);
}
// The twelfth field is closed by ">" and is the only one refused for containing that character; in
// the other fields it passes unchanged.
std::string F500Cmd::BuildRequest() const {
    return FieldLine(500, parameters, Count::AtLeast, 12,
                     {" S", " L", " T", " R", " V", " C", " E", " H", " Y", " U", " P", " N"},
                     Otherwise::Empty, ">");
}
// Parameters "1" and "a" give "F501 S1 Na>" and the line end.
std::string F501Cmd::BuildRequest() const {
    return FieldLine(501, parameters, Count::AtLeast, 2, {" S", " N"}, Otherwise::Empty, ">");
}
std::string F508Cmd::BuildRequest() const {
    return FieldLine(508, parameters, Count::AtLeast, 3, {" S", " V", " N"}, Otherwise::Empty, ">");
}

}  // namespace Jov::Command
