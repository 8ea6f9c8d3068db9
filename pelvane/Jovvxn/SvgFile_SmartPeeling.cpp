/*
 * Builds the slicer's command line for a job with peeling limits. The constructors pass the layer
 * height and any library path on to SVGFile and keep the limits, which BuildArguments writes out
 * as three parallel lists, so the nth value of each list comes from the same row.
 */
#include "Jovvxn/SvgFile_SmartPeeling.h"

#include "Common/StringHelper.h"

SvgFile_SmartPeeling::SvgFile_SmartPeeling(double layerHeight,
                                           const QList<SmartPeelingLimit>& limits)
    : SVGFile(layerHeight), limits(limits) {}

SvgFile_SmartPeeling::SvgFile_SmartPeeling(double layerHeight,
                                           const QList<SmartPeelingLimit>& limits,
                                           const QString& libraryPath)
    : SVGFile(layerHeight, libraryPath), limits(limits) {}

QString SvgFile_SmartPeeling::BuildArguments(double height, const QString& stlPath,
                                             const QString& svgPath) const {
    // At most six significant digits, so 0.05 gives "0.05"; the first layer gets the same height
    // as the others.
    const QString number = QString::number(height, 'g', 6);
    // The member pointer picks the column: rows with maxWidth 5 and 8 give "5;8;", while no rows
    // give an empty string.
    const auto joined = [this](int SmartPeelingLimit::*field) {
        QString values;
        for (const SmartPeelingLimit& limit : limits) values += QString::number(limit.*field) + ';';
        return values;
    };
    // The slicer reads the line tolerantly; the double spaces are its
    // established form.
    QString line;
    AppendArgument(line, QStringLiteral(" -svg "));
    AppendArgument(line, QStringLiteral("-materialid 0"));
    AppendArgument(line, QStringLiteral("-print-type sla"));
    AppendArgument(line, QStringLiteral("-layer_height ") + number);
    AppendArgument(line, QStringLiteral("-first_layer_height ") + number);
    AppendArgument(line, QStringLiteral(" -fp_max_width ") + joined(&SmartPeelingLimit::maxWidth));
    AppendArgument(
        line, QStringLiteral(" -fp_max_single_area ") + joined(&SmartPeelingLimit::maxSingleArea));
    AppendArgument(
        line, QStringLiteral(" -fp_max_total_area ") + joined(&SmartPeelingLimit::maxTotalArea));
    AppendArgument(line, QStringLiteral(" -fp_max_polygon_distance 0"));
    // Order matters here: the SVG path comes right after -ojov, and the STL path ends the line
    // without an option.
    AppendArgument(line, QStringLiteral(" -ojov "));
    AppendArgument(line, QuoteArgument(svgPath));
    AppendArgument(line, QuoteArgument(stlPath));
    return line;
}
