// Statement locations for the error message ("at pgm-ctr: N").
//
// Numbering scheme: every statement of a run that can stop it has its own
// value, fixed here and therefore stable for a build. The hundreds name the
// stage of the run in its order (1 run driver, 2 model loading, 3 state
// encoding, 4 entry costs, 5 boundary row and recursion, 6 report), the units
// count the statements of that stage in the order they execute. A value is
// never reused for another statement; new statements take a free number in
// their stage.
#ifndef VORAN_RUNTIME_ERROR_LOCATION_H_
#define VORAN_RUNTIME_ERROR_LOCATION_H_

namespace voran {

enum class Stmt : int {
  // Run driver.
  kRunSteps = 100,
  kOpenReport = 101,
  kOpenModel = 102,
  kCloseReport = 110,
  kCloseModel = 111,

  // Model loading: one statement per field read (a number with its comment,
  // or the title), per computed assignment and per loop step.
  kReadTitle = 201,
  kReadReportMode = 202,
  kReadPartialStateCount = 203,
  kReadHorizon = 204,
  kReadInterestRate = 205,
  kReadRevenuePerUnit = 206,
  kReadEntryCostPerUnit = 207,
  kComputeStateCount = 208,
  kVolumeLoop = 210,
  kReadVolume = 211,
  kEntryCostLoop = 212,
  kReadEntryCost = 213,
  kAdjustEntryCost = 214,
  kViaCostOuterLoop = 215,
  kViaCostInnerLoop = 216,
  kReadViaCost = 217,
  kAdjustOuterLoop = 218,
  kAdjustInnerLoop = 219,
  kAdjustViaCost = 220,

  // State encoding.
  kStateColumnLoop = 301,
  kWeightIndex = 302,
  kRunPeriod = 303,
  kStateRowLoop = 304,
  kRunLength = 305,
  kWriteStateBit = 306,

  // Entry costs and via table.
  kEntryStateLoop = 401,
  kEntryPartialLoop = 402,
  kEntryTest = 403,
  kEntryCostEntered = 404,
  kEntryCostBase = 405,
  kEntryViaLoop = 406,
  kEntryViaTest = 407,
  kEntryViaCompare = 408,
  kEntryViaStore = 409,

  // Boundary row and backward recursion.
  kBoundaryLoop = 501,
  kBoundaryStore = 502,
  kPeriodLoop = 510,
  kDiscount = 511,
  kStateLoop = 512,
  kSuccessorLoop = 514,
  kMoveCountLoop = 515,
  kMoveCount = 516,
  kProfitLoop = 518,
  kRevenueSum = 519,
  kCostLoop = 520,
  kEntryCostSubtract = 521,
  kMoveValue = 522,
  kStoreBest = 524,

  // Report.
  kBannerLine = 601,
  kResultsHeading = 602,
  kReportPeriodLoop = 610,
  kBlockHeading = 611,
  kReportStateLoop = 612,
  kCopyBitRow = 614,
  kWriteStateAndValue = 615,
  kDecLoop = 616,
  kDecTest = 617,
  kWriteDecision = 618,
  kWriteBits = 619,
  kEndRow = 620,
  kFollowPath = 621,
};

inline constexpr int errorLocation(Stmt statement) { return static_cast<int>(statement); }

// The stages of a run, as the hundreds of a location number them.
enum class RunStage : int {
  kDriver = 1,
  kLoading = 2,
  kStateEncoding = 3,
  kEntryCosts = 4,
  kRecursion = 5,
  kReport = 6,
};

inline constexpr RunStage stageOf(int location) { return static_cast<RunStage>(location / 100); }
inline constexpr RunStage stageOf(Stmt statement) { return stageOf(errorLocation(statement)); }

}  // namespace voran

#endif  // VORAN_RUNTIME_ERROR_LOCATION_H_
