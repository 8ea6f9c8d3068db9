#pragma once
// Results of the model loaders, from the program's error-code vocabulary
// (the main window turns each into a title and a message).
namespace LoadResult {

/// Success; also the result of a cancelled load.
constexpr int kSuccess = 0;
/// Not a readable STL file ("M_LOAD_STL_FILE_ERROR").
constexpr int kStlUnreadable = 1;
/// The STEP file gave no triangles ("M_LOAD_STP_FILE_ERROR").
constexpr int kStepUnreadable = 2;
/// The IGES file gave no triangles ("M_LOAD_IGS_FILE_ERROR").
constexpr int kIgesUnreadable = 3;
/// The project file cannot be read ("M_LOAD_VXS_FILE_ERROR").
constexpr int kProjectUnreadable = 0x2002;
/// Not enough free physical memory for the model ("W_LOAD_ERROR").
constexpr int kOutOfMemory = 0x2004;
/// The 3MF file cannot be read ("M_LOAD_3MF_FILE_ERROR").
constexpr int kThreemfUnreadable = 0x2005;
/// The print-job file cannot be loaded (the print-job header check).
constexpr int kPrintJobUnloadable = 16384;
/// A save could not write or replace its file ("M_SAVE_FAILED").
constexpr int kSaveFailed = 0x4006;

}  // namespace LoadResult
