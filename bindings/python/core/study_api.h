// Everything of the tools' libraries the compiled core calls, in one place:
// the whole runs in memory, voran-check's reading of a model, voran-study's
// plan, tables, schedules and worth, and its sweeps and maps. The core's
// other files include only this header.
#ifndef VORAN_BINDINGS_PYTHON_CORE_STUDY_API_H_
#define VORAN_BINDINGS_PYTHON_CORE_STUDY_API_H_

#include "check/model_check.h"
#include "driver/run.h"
#include "engine/model.h"
#include "input/field_log.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/error_numbers.h"
#include "runtime/run_error.h"
#include "study/grid_map.h"
#include "study/model_variant.h"
#include "study/move_arithmetic.h"
#include "study/number_name.h"
#include "study/parallel_runs.h"
#include "study/plan.h"
#include "study/probe.h"
#include "study/schedule.h"
#include "study/study.h"
#include "study/sweep.h"
#include "study/tables.h"
#include "study/worth.h"

#endif  // VORAN_BINDINGS_PYTHON_CORE_STUDY_API_H_
