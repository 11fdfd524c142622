// The model data of a run: the scalar inputs and the eight tables, in one
// aggregate that starts all zero. The declared bounds below are the only size
// limits of a model; every subscript of a table runs from 0 to its bound.
#ifndef VORAN_ENGINE_MODEL_H_
#define VORAN_ENGINE_MODEL_H_

#include <memory>
#include <new>
#include <string>

#include "runtime/table.h"

namespace voran {

// At most 8 partial states.
inline constexpr int kMaxPartialState = 8;
// 2^8 states, numbered from 1.
inline constexpr int kMaxState = 256;
// At most 25 periods; the recursion's boundary row is period T + 1.
inline constexpr int kMaxPeriodRow = 26;
// The report's scratch row has room for 10 partial states.
inline constexpr int kMaxBitRow = 10;

// The value no move has to beat in the recursion: six nines, not minus
// infinity.
inline constexpr float kNoMoveValue = -999999.0f;

struct ModelParameters {
  std::string title;
  float reportMode = 0;
  float partialStateCount = 0;  // N
  float horizon = 0;            // T
  float interestRate = 0;
  float revenuePerUnit = 0;
  float entryCostPerUnit = 0;
  float stateCount = 0;  // 2^N
};

struct Model {
  ModelParameters parameters;
  Table1<kMaxPartialState> volume;                     // volume(i)
  Table2<kMaxState, kMaxPartialState> entryCost;       // entryCost(s, i)
  Table2<kMaxPartialState, kMaxPartialState> viaCost;  // viaCost(j, i)
  Table2<kMaxState, kMaxPartialState> entryVia;        // entryVia(s, i)
  Table2<kMaxState, kMaxPartialState> stateBit;        // stateBit(s, i)
  Table2<kMaxPeriodRow, kMaxState> presentValue;       // presentValue(t, s)
  Table2<kMaxPeriodRow, kMaxState> nextState;          // nextState(t, s)
  Table1<kMaxBitRow> bitRow;                           // bitRow(i)
};

// A new model, every table and scalar 0. Made by default-initialisation: the
// members' own initialisers clear each table once, where value-initialisation
// (`Model()`, `std::make_unique<Model>()`) first clears the whole object and
// then each table again, 83 KB twice for every run of a sweep.
inline std::unique_ptr<Model> newModel() { return std::unique_ptr<Model>(new Model); }

// `model` made all zero again in its place, as newModel() makes one.
inline void renewModel(Model& model) {
  std::destroy_at(&model);
  ::new (static_cast<void*>(&model)) Model;
}

}  // namespace voran

#endif  // VORAN_ENGINE_MODEL_H_
