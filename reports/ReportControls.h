#pragma once

// The control ids of the report windows (W: the Word report's only, X: the
// Excel export's only): the pages show and hide controls by them, and the
// tests find them by them.
namespace report {

inline constexpr int kCancel = 2;
inline constexpr int kSectionOn = 1050;     // W
inline constexpr int kFirstKind = 1050;     // X: one check box per sheet kind
inline constexpr int kRoiNumbers = 1051;    // W
inline constexpr int kRoiNote = 1056;       // X
inline constexpr int kTemplateCombo = 1060; // W: one combo per section
inline constexpr int kFormatsCaption = 1091;
inline constexpr int kFirstKindFrame = 1092; // X: one frame per sheet kind
inline constexpr int kScaleFrame = 1095;     // W
inline constexpr int kExcelScaleFrame = 1098;
inline constexpr int kScaleOneHalf = 1114; // 1.5:1
inline constexpr int kScaleTwo = 1116;     // 2:1
inline constexpr int kFileGrid = 1120;
inline constexpr int kProgressBar = 1163;
inline constexpr int kSectionDescription = 1166; // W
inline constexpr int kScaleOne = 1177;           // 1:1
inline constexpr int kNextPage = 1310;           // from the files to the formats or sheets
inline constexpr int kStatusLine = 1320;
inline constexpr int kSelectFiles = 1338; // back to the files
inline constexpr int kExportButton = 1342;
inline constexpr int kSectionTabs = 1343; // W
inline constexpr int kFilesCaption = 1345;
inline constexpr int kEditTemplate = 1347;     // W
inline constexpr int kRefreshTemplates = 1364; // W
inline constexpr int kExcelCheckAll = 1414;
inline constexpr int kExcelClearAll = 1433;
inline constexpr int kWordCheckAll = 1441;
inline constexpr int kWordClearAll = 1450;
inline constexpr int kDrawProfile = 1455;       // X
inline constexpr int kVisibleUnderImage = 1456; // X
inline constexpr int kVisibleUnderScale = 1457; // X

} // namespace report
