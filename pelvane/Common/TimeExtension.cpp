/*
 * Splits seconds by whole-number division: 3725 becomes 1 hour, 62 - 60 = 2 minutes and 5 seconds,
 * while 90000 shows as "25h:00m:00s" but gives no valid QTime.
 */
#include "Common/TimeExtension.h"

namespace TimeExtension {

QTime SecondToQTime(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - hours * 60;
    return QTime(hours, minutes, seconds % 60);
}

QString SecondToString(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - hours * 60;
    return QStringLiteral("%1h:%2m:%3s")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace TimeExtension
