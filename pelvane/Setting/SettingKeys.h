#pragma once
// Names of the registry settings that several parts of the program read and
// write through JovConfigWrapper; every value is stored as text.
#include <QString>

QString UnitsKey();
QString PrivacyKey();
QString AutoFeedBackKey();
QString DefaultModelKey();
QString Arvo120DcfFileKey();

/// The per-printer names ("Z10AresinColor", "ARVO150VRprinterScaleX", ...)
/// exist for the printer types 1, 2, 4, 5, 6 and 8; any other type has none
/// and gives an empty text, which callers neither read nor write.
QString PrinterModelWord(int printerType);
QString GetLastResinSelectedIndex(int printerType);
/// The setting that names the last chosen resin of the type by its resin
/// key ("L_TOUGH"); the position setting above is the older form.
QString GetLastResinSelectedKey(int printerType);
QString GetScalingX(int printerType);
QString GetScalingY(int printerType);
