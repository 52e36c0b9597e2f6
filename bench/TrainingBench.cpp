// The training floor with a full floor of 8 warriors and 6 teachers: an
// eventful fixed step (a lesson falls: snapshot, rules and commit), a quiet
// step, and the teacher motion a screen samples every frame late in a course
// (and once cold, for a course never sampled).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchModel.hpp"
#include "base/BuildInfo.hpp"
#include "camp/TrainingMotion.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "model/DataRows.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

struct Rig {
  FakeClock clock{1767225600, 480};
  std::unique_ptr<LocalFiles> files;
  std::unique_ptr<RuntimeState> model;
  Value training, members;
  uint64_t rng = 0;
  int64_t last_teacher = 0;

  Rig() {
    files = std::make_unique<LocalFiles>(build_info::DATA_DIR, "/tmp/tovel-training-bench");
    model = bench::new_game(*files, clock);
    if (!model) return;
    RuntimeState& m = *model;
    const Value proto = get(m.members, 0);
    m.members = Value::array();
    m.equipped = Value::object();
    for (int64_t i = 0; i < 14; ++i) {
      Value raw = get(proto, "raw");
      const int64_t uid = m.next_id++;
      const bool teacher = i >= 8;
      raw[0] = (teacher ? "教官" : "勇者") + std::to_string(uid);
      raw[1] = uid;
      raw[2] = teacher ? 1 + (i - 8) : 1 + i;
      raw[5] = teacher ? 2 : 1;
      if (teacher) {
        raw[6] = 2000;  // patience
        raw[8] = 30;
        last_teacher = uid;
      }
      m.members.push_back(m.member_from_raw(raw, uid));
      Growth::refresh_member(m, m.members.back());
    }
    m.set_data_value(data_row::TRAINING_CHARGES, 1);
    m.checkpoint_pending = false;
    if (!Growth::start(m)) {
      model.reset();
      return;
    }
    // A course that outlasts the clock.
    m.training["duration"] = m.training["remaining"] = 1e6;
    for (int i = 0; i < 100; ++i) Growth::tick_step(m);  // onto the floor
    training = m.training;
    members = m.members;
    rng = m.rng.state();
  }
  void keep_running(benchmark::State& state) {
    if (model->training_running()) return;
    state.PauseTiming();
    model->training = training;
    model->members = members;
    model->rng.set_state(rng);
    state.ResumeTiming();
  }
};

void BM_TrainingEventfulStep(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  RuntimeState& m = *rig.model;
  const std::string key = std::to_string(rig.last_teacher);
  int64_t commits = 0;
  m.on_commit_observer = [&](const char*) { ++commits; };
  for (auto _ : state) {
    rig.keep_running(state);
    m.training["teacher_due"][key] = 0.05;  // a lesson falls in this step
    benchmark::DoNotOptimize(Growth::tick_step(m));
  }
  state.counters["observer_calls_per_step"] =
      static_cast<double>(commits) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

void BM_TrainingQuietStep(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  RuntimeState& m = *rig.model;
  Value quiet = m.training;
  for (auto& [k, v] : quiet["teacher_due"].items()) v = 1e5;
  for (auto& [k, v] : quiet["student_due"].items()) v = 1e5;
  for (auto& [k, u] : quiet["actions"].items()) u["due"] = 1e5;
  for (auto _ : state) {
    state.PauseTiming();
    m.training = quiet;
    state.ResumeTiming();
    benchmark::DoNotOptimize(Growth::tick_step(m));
  }
}

void BM_TeacherSampleAt590(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  const RuntimeState& m = *rig.model;
  for (auto _ : state) benchmark::DoNotOptimize(TrainingMotion::teacher_sample(m, rig.last_teacher, 590.0));
}

// A course never sampled before (a new session number each time): the walk
// from the seed through every clip up to 590 s.
void BM_TeacherSampleAt590Unseen(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  RuntimeState& m = *rig.model;
  int64_t session = get_int(m.training, "session");
  for (auto _ : state) {
    m.training["session"] = ++session;
    benchmark::DoNotOptimize(TrainingMotion::teacher_sample(m, rig.last_teacher, 590.0));
  }
}

BENCHMARK(BM_TrainingEventfulStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrainingQuietStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeacherSampleAt590)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeacherSampleAt590Unseen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovel
