// Everything of the tools' libraries the compiled core calls, in one place:
// the whole runs in memory, voran-check's reading of a model, voran-study's
// plan, tables, schedules and worth (of a run's model and a wide one), its sweeps and maps, and
// tornado and risk. The core's other files include only this header.
#ifndef VORAN_BINDINGS_PYTHON_CORE_STUDY_API_H_
#define VORAN_BINDINGS_PYTHON_CORE_STUDY_API_H_

#include "check/model_check.h"
#include "check/shown_text.h"
#include "driver/run.h"
#include "driver/wide_run.h"
#include "engine/model.h"
#include "input/field_log.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/error_numbers.h"
#include "runtime/run_error.h"
#include "study/exit_status.h"
#include "study/move_arithmetic.h"
#include "study/plan.h"
#include "study/schedule.h"
#include "study/study.h"
#include "study/tables.h"
#include "study/wide_study.h"
#include "study/worth.h"
#include "sweep/grid_map.h"
#include "sweep/model_variant.h"
#include "sweep/number_name.h"
#include "sweep/parallel_runs.h"
#include "sweep/probe.h"
#include "sweep/risk_run.h"
#include "sweep/sweep.h"
#include "sweep/tornado.h"
#include "sweep/tornado_output.h"
#include "sweep/wide_points.h"

#endif  // VORAN_BINDINGS_PYTHON_CORE_STUDY_API_H_
