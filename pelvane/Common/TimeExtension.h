#pragma once
// Seconds shown as a time of day or as "HHh:MMm:SSs".
#include <QString>
#include <QTime>

namespace TimeExtension {

/// Invalid from 24 hours on.
QTime SecondToQTime(int seconds);
/// Hours, minutes and seconds each at least two digits, never cut.
QString SecondToString(int seconds);

}  // namespace TimeExtension
