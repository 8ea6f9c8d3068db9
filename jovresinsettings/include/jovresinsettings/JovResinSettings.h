#pragma once
// The exported interface of libjovresinsettings.so: the resin catalogue of the
// selected printer model, its exposure power rows and judge-level tables.
//
// Vocabulary: a resin index is 0..24 (25: a resin the printer does not
// offer); a resin position is a place in the list that GetResinMaterialTypes
// returned; material codes are indices 0..35 or their names ("E1", "SPLINT");
// qualities are 0 standard, 1 fine, 2 ultrafine, or a quality position, a
// place in the list that GetPrintQuality returned. Positions hold only for the
// printer selection and professional flag under which the lists were fetched.
// Layer heights are millimetres.
//
// Ownership: every returned pointer points into an array that the library
// owns. It stays valid until the next call that refills the same array, until
// the printer selection or a resin parameter file replaces the tables, or
// until the process ends. Copy what you need before the next call. An empty
// result has count 0 and a pointer that must not be read.
//
// Errors: no export throws. Unknown names, positions without an entry and
// indices out of range give an empty result, -1 or false as stated. A null
// count or out-parameter is not written.
//
// Threads: every export holds one library-wide lock for its duration, so the
// interface thread and a print-job worker may call it; a pointer returned to
// one thread may still be refilled by the next call from another.
//
// Three exports take std::string by value (the caller builds, the library
// destroys): caller and library must share one C++ standard library.
#include <string>

#include "platform/Export.h"

// ---- Mode and printer selection -----------------------------------------

/// Stores the professional flag (resins reserved for professional use are
/// listed only when it is set). Off when the library is loaded.
JOV_API void SetProfessional(bool professional);
/// The professional flag.
JOV_API bool GetProfessional();
/// Selects the printer model of the exact, case-sensitive name ("Zerin 1.0A",
/// "VEMMO TARSA XS", ...): its resin collection, power table and the built-in
/// judge-level tables. A name the library does not hold (or null) changes
/// nothing and is reported by a debug line. Printer "Zerin 1.0A" is selected
/// when the library is loaded.
JOV_API void Set_printertype(const char* printerModelName);

// ---- Resin catalogue -----------------------------------------------------

/// The resin indices the printer offers, in offering order (a resin may come
/// twice). Refills the resin list.
JOV_API const int* GetResinMaterialTypes(int* count);
/// The material code indices allowed for the resin. Refills the code list.
JOV_API const int* GetResinTypes(int resin, int* count);
/// Every layer height of resin and code (no model restriction). Refills the
/// layer heights.
JOV_API const double* GetLayerHeightsAll(int resin, int materialCode, int* count);
/// The layer heights of resin and code at or above the printer's minimum for
/// a model of the given measures. Refills the layer heights.
JOV_API const double* GetLayerHeights(int resin, int materialCode, double modelMeasure,
                                      double modelHeight, int* count);
/// The quality indices allowed for the combination. Refills the qualities.
JOV_API const int* GetPrintQuality(int resin, int materialCode, double layerHeight, int* count);
/// The resin index at a resin position; 0 when the position has no entry.
JOV_API int ParseMaterialType(int resinPosition);

// ---- Power rows ------------------------------------------------------------
// variant numbers the rows of one combination (0 unless another is wanted).
// Each of the three pointer exports refills the power row.

/// The row under material code, resin, height, quality and variant indices;
/// empty when absent or an index is out of range.
JOV_API const int* GetPowerTable_By_Enum(int materialCode, int resin, double layerHeight,
                                         int quality, int variant, int* count);
/// The row of the code named, the resin at the resin position and the quality
/// at the quality position; empty when any of them is unknown.
JOV_API const int* GetPowerTable_By_Idx(const char* materialCodeName, int resinPosition,
                                        double layerHeight, int qualityPosition, int variant,
                                        int* count);
/// The row of the code named, the resin of the key (empty when the printer
/// does not offer it) and the quality at the quality position.
JOV_API const int* GetPowerTable_By_Str(const char* materialCodeName, const char* resinKey,
                                        double layerHeight, int qualityPosition, int variant,
                                        int* count);
/// The row of GetPowerTable_By_Str copied into out, which must hold at least
/// get_powertablelength() values; returns the number of values (0 for none).
/// With a null out nothing is written. The power row is not refilled.
JOV_API int get_powertable2(std::string materialCodeName, std::string resinKey, double layerHeight,
                            int qualityPosition, int variant, int* out);
/// The length of the longest row of the current power table; 0 when the
/// printer has none (Zerin 1.0).
JOV_API int get_powertablelength();

// ---- Quality indices --------------------------------------------------------

/// The quality index at the quality position of the whole quality list of the
/// code named, the resin at the resin position and the height; -1 when a name
/// or position is unknown or the position lies outside the list.
JOV_API int get_qualityindex(std::string materialCodeName, int resinPosition, double layerHeight,
                             int qualityPosition);
/// The same with the resin of the key on this printer.
JOV_API int get_qualityindex2(std::string materialCodeName, std::string resinKey,
                              double layerHeight, int qualityPosition);

// ---- Judge-level tables and the resin parameter file ---------------------------

/// The judge-level rows of the combination: column1..column4 point at the four
/// columns (owned by the library, valid until the next printer selection or
/// applied file), rows receives their length. A key without an entry gives
/// one row of zeros. False, and nothing written, when a name is unknown or
/// the quality position has no entry.
JOV_API bool GetThreshold(const char* materialCodeName, const char* resinKey, double layerHeight,
                          int qualityPosition, const int** column1, const int** column2,
                          const int** column3, const int** column4, int* rows);
/// Applies a resin parameter file (UTF-8 path): replaces the judge-level
/// tables and overwrites existing power rows of equal length until the next
/// printer selection. Returns 0 when applied, 1 when the file cannot be
/// opened, 2 when its judge-level section is bad, 3 when its power-table
/// section is bad; on a non-zero code nothing changes.
JOV_API int UpdatePowerTable(const char* path);
