// Rounding of stores, faults, subscripts, the power operation and the
// exponential's bands.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>

#include "input/number_text.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/exponential.h"
#include "runtime/number.h"
#include "runtime/power.h"
#include "runtime/table.h"
#include "support/extended_literal.h"
#include "support/run_step.h"

namespace voran {
namespace {

using testing::extendedOf;

// Every test, and every case of a table, runs with the arithmetic of a run
// of its own: no fault pending when it starts.
class ArithmeticTest : public ::testing::Test {
 protected:
  const ArithmeticScope arithmetic_;
};

struct StoreCase {
  const char* name;
  Ext value;
  float stored;
  int fault;
};

TEST_F(ArithmeticTest, StoreRoundsOnceAndFaultsOnlyBeyondTheFloatRange) {
  // 2^128 - 2^103 lies halfway between FLT_MAX and 2^128; ties go to even,
  // which is 2^128: an overflow.
  const Ext tie = extendedOf(0x1p128L - 0x1p103L);
  // The extended value next below it: one unit less in the last of its 64 bits.
  const Ext belowTie = Extended::fromBits(tie.signExponent(), tie.significand() - 1);
  const StoreCase cases[] = {
      {"largest float", FLT_MAX, FLT_MAX, 0},
      {"decimal just below the tie", extendedOf(3.4028235677973366e38L), FLT_MAX, 0},
      {"3.40282356E38", extendedOf(3.40282356e38L), FLT_MAX, 0},
      {"just below the tie", belowTie, FLT_MAX, 0},
      {"the tie", tie, INFINITY, kErrorOverflow},
      {"negative tie", -tie, -INFINITY, kErrorOverflow},
      {"2^128", extendedOf(0x1p128L), INFINITY, kErrorOverflow},
      {"smallest subnormal", extendedOf(0x1p-149L), 0x1p-149f, 0},
      {"half of it rounds to even zero", extendedOf(0x1p-150L), 0.0f, 0},
      {"far below", extendedOf(1e-4000L), 0.0f, 0},
      {"inexact", extendedOf(0.1L), 0.1f, 0},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ArithmeticScope caseArithmetic;
    EXPECT_EQ(storeFloat(c.value), c.stored);
    EXPECT_EQ(pendingFault, c.fault);
  }
}

TEST_F(ArithmeticTest, ExpressionsRoundInExtendedBeforeTheStore) {
  // 1 + 2^-24 + 2^-70 is nearer to 1 + 2^-23 than to 1, but the extended sum
  // already drops 2^-70, and the tie that is left goes to the even 1.
  const float one = 1.0f;
  EXPECT_EQ(storeFloat(Ext(one) + Ext(0x1p-24) + Ext(0x1p-70)), 1.0f);
  EXPECT_EQ(storeFloat(Ext(one) + Ext(0x1p-24) + Ext(0x1p-63)), 1.0f + 0x1p-23f);
}

TEST_F(ArithmeticTest, ModelNumbersAtTheFloatBoundaryRoundFromExtended) {
  // As a double, 3.4028235677973366E38 is exactly the tie between FLT_MAX and
  // 2^128 and would overflow; read in extended precision it lies below the
  // tie and stores as FLT_MAX. The next decimal digit up lies above it.
  const struct {
    const char* text;
    float stored;
    int fault;
  } cases[] = {
      {"3.40282356E38", FLT_MAX, 0},
      {"3.4028235677973366E38", FLT_MAX, 0},
      {"3.4028235677973367E38", INFINITY, kErrorOverflow},
      {"-3.4028235677973367E38", -INFINITY, kErrorOverflow},
      {"1E39", INFINITY, kErrorOverflow},
      {"1E5000", 0x1p127f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ArithmeticScope caseArithmetic;
    EXPECT_EQ(storeFloat(convertNumberText(c.text)), c.stored);
    EXPECT_EQ(pendingFault, c.fault);
  }
}

TEST_F(ArithmeticTest, NegativeZeroIsKept) {
  EXPECT_TRUE(std::signbit(storeFloat(-Ext(0))));
  EXPECT_EQ(pendingFault, 0);
}

TEST_F(ArithmeticTest, FirstFaultWinsAndIsReportedInsteadOfARaisedError) {
  recordFault(kErrorIllegalFunctionCall);
  recordFault(kErrorOverflow);
  EXPECT_EQ(pendingFault, kErrorIllegalFunctionCall);
  try {
    raiseError(kErrorInputPastEnd, Stmt::kReadVolume);
    FAIL();
  } catch (const RunError& stop) {
    EXPECT_EQ(stop.number, kErrorIllegalFunctionCall);
    EXPECT_EQ(stop.location, errorLocation(Stmt::kReadVolume));
  }
  EXPECT_EQ(pendingFault, 0);
  EXPECT_NO_THROW(checkFault(Stmt::kReadVolume));
}

struct SubscriptCase {
  long double value;
  int upper;
  int index;  // or the error number, negated
};

TEST_F(ArithmeticTest, SubscriptsRoundToEvenAndAreChecked) {
  const SubscriptCase cases[] = {
      {2.5L, 8, 2},      {3.5L, 8, 4},       {8.5L, 8, 8},       {9.5L, 8, -9},  {-0.4L, 8, 0},
      {-0.5L, 8, 0},     {-0.6L, 8, -9},     {26.5L, 26, 26},    {27, 26, -9},   {32767.4L, 8, -9},
      {32767.6L, 8, -6}, {-32768.4L, 8, -9}, {-32768.6L, 8, -6}, {1e30L, 8, -6},
  };
  for (const SubscriptCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    int index = 0;
    const testing::Stopped stop = testing::runStep(
        [&] { index = subscriptIndex(extendedOf(c.value), c.upper, Stmt::kReadVolume); });
    EXPECT_EQ(stop.number != 0 ? -stop.number : index, c.index);
    // A stored number takes the quick way for whole numbers; it must give
    // the same index or the same stop.
    const float stored = static_cast<float>(c.value);
    if (static_cast<long double>(stored) == c.value) {
      const testing::Stopped storedStop =
          testing::runStep([&] { index = subscriptIndex(stored, c.upper, Stmt::kReadVolume); });
      EXPECT_EQ(storedStop.number != 0 ? -storedStop.number : index, c.index) << "as a float";
    }
  }
}

struct PowerCase {
  const char* name;
  long double exponent;
  long double result;
  int fault;
};

TEST_F(ArithmeticTest, PowersOfTwo) {
  const PowerCase cases[] = {
      {"2^0", 0, 1, 0},
      {"2^8", 8, 256, 0},
      {"2^-1", -1, 0.5L, 0},
      {"2^-3", -3, 0.125L, 0},
      {"2^128 is exact in extended", 128, 0x1p128L, 0},
      {"2^16383", 16383, 0x1p16383L, 0},
      {"2^-16383", -16383, 0x1p-16383L, 0},
  };
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ArithmeticScope caseArithmetic;
    EXPECT_TRUE(power(2, extendedOf(c.exponent), Stmt::kComputeStateCount) == extendedOf(c.result));
    EXPECT_EQ(pendingFault, c.fault);
  }
}

TEST_F(ArithmeticTest, PowerFaults) {
  const PowerCase cases[] = {
      {"extended squaring overflows", 16384, 0, kErrorOverflow},
      {"integral beyond squaring, exponential band 3", 70000, 0, kErrorIllegalFunctionCall},
      {"exponential band 4", 2e9L, 0, kErrorOverflow},
  };
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ArithmeticScope caseArithmetic;
    power(2, extendedOf(c.exponent), Stmt::kComputeStateCount);
    EXPECT_EQ(pendingFault, c.fault);
  }
  const ArithmeticScope caseArithmetic;
  storeFloat(power(2, 128, Stmt::kComputeStateCount));
  EXPECT_EQ(pendingFault, kErrorOverflow);
}

TEST_F(ArithmeticTest, NonIntegralPowerGoesThroughTheExponential) {
  // 2^2.5 = 5.65685424949238019520...
  const Ext value = power(2, Ext(2.5), Stmt::kComputeStateCount);
  EXPECT_TRUE(fabs(value - extendedOf(5.656854249492380195206754896838792L)) < Ext(4e-18));
  EXPECT_EQ(storeFloat(value), 5.65685424949238f);
  EXPECT_EQ(pendingFault, 0);
}

struct ExpCase {
  long double x;
  int fault;  // after the store into a float
  float stored;
};

TEST_F(ArithmeticTest, ExponentialBands) {
  const ExpCase cases[] = {
      {0, 0, 1.0f},
      {-200, 0, 0.0f},  // far below the float range: 0, no fault
      {88, 0, static_cast<float>(std::exp(88.0L))},
      {89, kErrorOverflow, INFINITY},  // fits extended, not float
      {100, kErrorOverflow, INFINITY},
      {-11356, 0, 0.0f},
      {-12500, kErrorOverflow, 0.0f},  // band 2, also for negative x
      {12500, kErrorOverflow, INFINITY},
      {-25000, kErrorIllegalFunctionCall, 0.0f},  // band 3
      {-1e9L, kErrorOverflow, 0.0f},              // band 4
  };
  for (const ExpCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    const ArithmeticScope caseArithmetic;
    const float stored = storeFloat(naturalExp(extendedOf(c.x)));
    EXPECT_EQ(pendingFault, c.fault);
    if (c.fault == 0) {
      EXPECT_EQ(stored, c.stored);
    }  // after a fault the run stops
  }
}

// A caller's rounding mode is set to nearest for the run and given back
// afterwards, whichever mode it was; the quick paths rely on nearest. Told by
// two sums at halfway points, 1 + 2^-24 and -1 - 2^-24, which nearest rounds
// to 1 and -1 and the directed modes each move one way.
struct HalfwaySums {
  float up;
  float down;
  bool operator==(const HalfwaySums&) const = default;
};

HalfwaySums halfwaySums() {
  volatile float tiny = 0x1p-24f;
  return HalfwaySums{1.0f + tiny, -1.0f - tiny};
}

TEST(ArithmeticScopeTest, SetsRoundingToNearestAndRestoresTheCallers) {
  const HalfwaySums nearest{1.0f, -1.0f};
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(std::fesetround(mode), 0);
    const HalfwaySums callers = halfwaySums();
    {
      const ArithmeticScope scope;
      EXPECT_EQ(halfwaySums(), nearest);
    }
    EXPECT_EQ(halfwaySums(), callers);
  }
  std::fesetround(FE_TONEAREST);
  // The sums do tell the modes apart.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  EXPECT_EQ(halfwaySums().up, 1.0f + 0x1p-23f);
  ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
  EXPECT_EQ(halfwaySums().down, -1.0f - 0x1p-23f);
  std::fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace voran
