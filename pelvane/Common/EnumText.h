#pragma once
// Texts of the shared enums, for log lines and (printer status) the screen.
#include <QString>

QString PageStepToString(int pageStep);
QString PositionPageToString(int positionPage);
QString SupportModeToString(int supportMode);
QString SupportTypeToString(int supportMode);
QString UnitsToString(int units);
QString UiActionToString(int uiAction);
QString ProgressUserToString(int progressUser);
QString VexanFilePhaseToString(int phase);
/// The translated text of the status; "L_BUSY" for any other value.
QString PrinterStatusToText(int printerStatus);
