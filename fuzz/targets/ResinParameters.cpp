// The resin parameter file reader on arbitrary bytes.
#include <cstdint>
#include <cstdlib>

#include "../FuzzSupport.h"
#include "jovresinsettings/ResinParameterParser.h"

// Reads the input as a resin parameter file, then queries the parser whatever came of the read,
// and checks that a copy reports the same number of lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = jov::fuzz::WriteInput("parameters.csv", data, size);
    JovResin::ResinParameterParser parser;
    parser.Read(path);
    const int lines = parser.GetNumberOfLines();
    if (lines < 0) std::abort();
    // Includes -1 and the count itself, the indices just outside the list; an empty file still
    // asks for -1 and 0.
    for (int i = -1; i <= lines; ++i) parser.GetLine(i);
    parser.GetPowerTable("1", "2", "3", "4", "5");
    JovResin::ResinParameterParser copy(parser);
    if (copy.GetNumberOfLines() != lines) std::abort();
    return 0;
}
