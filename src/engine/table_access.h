// Checked element access. A subscript is a number, rounded to the nearest
// integer (ties to even) at the moment of use; outside the signed 16-bit range
// it is an overflow (6), outside the table's declared range error 9. The
// pending overflow outranks the 9 of the same access.
#ifndef VORAN_ENGINE_TABLE_ACCESS_H_
#define VORAN_ENGINE_TABLE_ACCESS_H_

#include "engine/model.h"
#include "runtime/number.h"

namespace voran {

// Rounds a subscript value to an integer and checks it against 0..upper.
// REQUIRES: the arithmetic is set to round to nearest.
int subscriptIndex(Ext value, int upper, Stmt at);

template <int U>
float& element(Table1<U>& table, Ext i, Stmt at) {
  return table.v[subscriptIndex(i, U, at)];
}

template <int U1, int U2>
float& element(Table2<U1, U2>& table, Ext a, Ext b, Stmt at) {
  const int first = subscriptIndex(a, U1, at);
  const int second = subscriptIndex(b, U2, at);
  return table.v[first][second];
}

}  // namespace voran

#endif  // VORAN_ENGINE_TABLE_ACCESS_H_
