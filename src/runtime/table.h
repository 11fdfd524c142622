// Tables with declared bounds and checked element access. A table's
// subscripts run from 0 to its bound. A subscript is a number, rounded to the
// nearest integer (ties to even) at the moment of use; outside the signed
// 16-bit range it is an overflow (6), outside the table's declared range
// error 9. The pending overflow outranks the 9 of the same access.
#ifndef VORAN_RUNTIME_TABLE_H_
#define VORAN_RUNTIME_TABLE_H_

#include "runtime/number.h"

namespace voran {

// A table whose subscripts run 0..Upper (and 0..Upper2). Element [a][b] of
// `v` is table(a, b).
template <int Upper>
struct Table1 {
  static constexpr int kUpper = Upper;
  float v[Upper + 1] = {};
};

template <int Upper1, int Upper2>
struct Table2 {
  static constexpr int kUpper1 = Upper1;
  static constexpr int kUpper2 = Upper2;
  float v[Upper1 + 1][Upper2 + 1] = {};
};

// Rounds a subscript value to an integer and checks it against 0..upper.
int roundedSubscript(Ext value, int upper, Stmt at);

// Nearly every subscript is a whole number within its table already: a loop
// counter or a stored table element. Those are taken as they are, without
// extended arithmetic; every other value goes by the general rule, which
// gives the same index for them.
inline int subscriptIndex(float value, int upper, Stmt at) {
  if (value >= 0 && value <= static_cast<float>(upper)) {
    const int whole = static_cast<int>(value);
    if (static_cast<float>(whole) == value) [[likely]] {
      return whole;
    }
  }
  return roundedSubscript(value, upper, at);
}

inline int subscriptIndex(int value, int upper, Stmt at) {
  if (value >= 0 && value <= upper) [[likely]] {
    return value;
  }
  return roundedSubscript(value, upper, at);
}

inline int subscriptIndex(Ext value, int upper, Stmt at) {
  return roundedSubscript(value, upper, at);
}

template <int U, typename I>
float& element(Table1<U>& table, I i, Stmt at) {
  return table.v[subscriptIndex(i, U, at)];
}

template <int U1, int U2, typename A, typename B>
float& element(Table2<U1, U2>& table, A a, B b, Stmt at) {
  const int first = subscriptIndex(a, U1, at);
  const int second = subscriptIndex(b, U2, at);
  return table.v[first][second];
}

}  // namespace voran

#endif  // VORAN_RUNTIME_TABLE_H_
