/*
 * Writes one shard of a risk run as a self-contained JSON document, and joins a full set of such
 * documents back into the run's samples. Each document repeats the whole request, including the
 * bytes of both input files, so a merge needs nothing else and can tell shards of different runs
 * apart. Floating-point figures travel as the integers of their bit patterns, which makes the
 * joined samples equal to the solved ones bit for bit. The reader looks up the keys that the
 * writer sets, so the two must change together, along with kFormatVersion.
 */
#include "sweep/risk_shard.h"

#include <algorithm>
#include <bit>
#include <nlohmann/json.hpp>

namespace voran {

namespace {

using json = nlohmann::ordered_json;

// 2: schedules in the notation --schedule reads, as sweeps write them.
constexpr int kFormatVersion = 2;
// Used in three places: written into each document, searched for by isRiskShard and compared by
// joinRiskShards.
constexpr const char* kKind = "risk-shard";

// Bytes as hexadecimal digits: a model file need not be UTF-8.
std::string hexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a byte of 0x80 or more would be negative as a signed char, and the
  // shift would index before the table. The byte 0x41 gives "41".
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Reverses hexOf two digits at a time. An odd length or a pair that does not start as a number
// throws, which mergeRiskOutputs reports as a damaged output.
std::string bytesOf(const std::string& hex) {
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hexadecimal");
  std::string out;
  for (std::size_t k = 0; k < hex.size(); k += 2) {
    out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  }
  return out;
}

// The whole object is compared for equality between shards, so whatever is added here must be the
// same in every shard of a run. The shard's own index therefore stands outside it.
json askedJson(const RiskAsked& asked) {
  json document{{"model", asked.modelPath},
                {"modelBytes", hexOf(asked.modelBytes)},
                {"uncertainBytes", hexOf(asked.uncertainBytes)},
                {"schedules", asked.schedules},
                {"format", asked.format},
                {"seed", asked.seed},
                {"samples", asked.samples},
                {"sampling", asked.sampling == Sampling::kPlain ? "plain" : "latin-hypercube"}};
  // Only where it is asked for, so that the shards of a run's tables stay
  // as they were.
  if (asked.wide) document["wide"] = true;
  return document;
}

}  // namespace

// A plain text search that saves parsing a large document. It relies on the space after the colon,
// which dump puts there when it is given an indent, as renderRiskShard does.
bool isRiskShard(const std::string& text) {
  return text.find("\"voranStudy\": \"" + std::string(kKind) + "\"") != std::string::npos;
}

std::string renderRiskShard(const RiskAsked& asked, const RiskRequest& request,
                            const RiskResult& result) {
  json late = json::array();
  // Plans past those of the request were found during the run. The request's own plans can be
  // rebuilt from "asked", so only the schedules of the later ones are recorded.
  for (std::size_t p = request.plans.size(); p < result.plans.size(); ++p) {
    late.push_back(result.plans[p].schedule);
  }
  json samples = json::array();
  for (const RiskSample& s : result.samples) {
    // Only samples that were solved and belong to this shard are written. The join refuses a
    // sample that its shard does not hold.
    if (s.skipped || !request.shard.holds(s.index)) continue;
    json drawn = json::array();
    // The bit pattern survives where decimal text might not: JSON has no infinity or NaN. As a
    // single, 1.0 is written as 1065353216, that is 0x3f800000.
    for (const double d : s.drawn) drawn.push_back(std::bit_cast<std::uint64_t>(d));
    json plans = json::array();
    for (const PlanOutcome& o : s.plans) {
      plans.push_back(json::array({o.errorNumber, std::bit_cast<std::uint32_t>(o.value),
                                   std::bit_cast<std::uint32_t>(o.regret)}));
    }
    samples.push_back(json{{"index", s.index},
                           {"drawn", drawn},
                           {"error", s.errorNumber},
                           {"location", s.errorLocation},
                           {"store", s.storeFailed},
                           {"optimum", std::bit_cast<std::uint32_t>(s.optimum)},
                           {"schedule", s.schedule},
                           {"plans", plans}});
  }
  const json document{
      {"voranStudy", kKind},
      {"formatVersion", kFormatVersion},
      {"shard", json{{"index", request.shard.index}, {"count", request.shard.count}}},
      {"asked", askedJson(asked)},
      {"latePlans", late},
      {"samples", samples}};
  return document.dump(1) + "\n";
}

// Stops at the first fault found and names it in join.error, in which case the other fields are
// not to be used. Documents may come in any order, because each sample is stored under its own
// index. Malformed documents throw, so the caller must catch.
ShardJoin joinRiskShards(const std::vector<std::string>& outputs) {
  ShardJoin join;
  json asked;
  json late;
  int count = 0;
  std::vector<bool> seen;
  std::vector<RiskSample> all;
  std::vector<bool> filled;
  for (const std::string& output : outputs) {
    const json document = json::parse(output);
    if (document.at("voranStudy") != kKind || document.at("formatVersion") != kFormatVersion) {
      join.error = "an output is not a risk shard's";
      return join;
    }
    const int index = document.at("shard").at("index");
    const int shards = document.at("shard").at("count");
    // The first document sets the reference: its request, late plans and shard count size the
    // tables, and the later ones must match it exactly.
    if (asked.is_null()) {
      asked = document.at("asked");
      late = document.at("latePlans");
      count = shards;
      seen.assign(static_cast<std::size_t>(count), false);
      all.resize(asked.at("samples").get<std::size_t>());
      filled.assign(all.size(), false);
    }
    if (document.at("asked") != asked || document.at("latePlans") != late || shards != count) {
      join.error = "the shards are of different runs";
      return join;
    }
    // Shard numbers start at 1 and the table at 0. The range is tested first, so `seen` is not
    // read out of bounds.
    if (index < 1 || index > count || seen[static_cast<std::size_t>(index - 1)]) {
      join.error = "shard " + std::to_string(index) + " is given twice or is not of the run";
      return join;
    }
    seen[static_cast<std::size_t>(index - 1)] = true;
    const Shard shard{index, count};
    for (const json& s : document.at("samples")) {
      RiskSample sample;
      sample.index = s.at("index");
      // The bound comes from the request's sample count and guards the writes into `filled` and
      // `all` below.
      if (sample.index >= all.size() || !shard.holds(sample.index)) {
        join.error = "a shard holds a sample of another";
        return join;
      }
      for (const json& d : s.at("drawn"))
        sample.drawn.push_back(std::bit_cast<double>(d.get<std::uint64_t>()));
      sample.errorNumber = s.at("error");
      sample.errorLocation = s.at("location");
      sample.storeFailed = s.at("store");
      sample.optimum = std::bit_cast<float>(s.at("optimum").get<std::uint32_t>());
      sample.schedule = s.at("schedule");
      for (const json& o : s.at("plans")) {
        sample.plans.push_back(PlanOutcome{o.at(0).get<int>(),
                                           std::bit_cast<float>(o.at(1).get<std::uint32_t>()),
                                           std::bit_cast<float>(o.at(2).get<std::uint32_t>())});
      }
      if (filled[sample.index]) {
        join.error = "a sample is given twice";
        return join;
      }
      filled[sample.index] = true;
      all[sample.index] = std::move(sample);
    }
  }
  // Names the first gap: given shards 1 and 3 of 3, it reports that shard 2 of 3 is missing.
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (!seen[k]) {
      join.error =
          "shard " + std::to_string(k + 1) + " of " + std::to_string(count) + " is missing";
      return join;
    }
  }
  // All shards may be present and samples still be absent, since a shard leaves out those it
  // skipped.
  if (std::find(filled.begin(), filled.end(), false) != filled.end()) {
    join.error = "a shard's output lacks some of its samples";
    return join;
  }
  join.asked.modelPath = asked.at("model");
  join.asked.modelBytes = bytesOf(asked.at("modelBytes"));
  join.asked.uncertainBytes = bytesOf(asked.at("uncertainBytes"));
  join.asked.schedules = asked.at("schedules").get<std::vector<std::string>>();
  join.asked.format = asked.at("format");
  join.asked.seed = asked.at("seed");
  join.asked.samples = asked.at("samples");
  join.asked.sampling =
      asked.at("sampling") == "plain" ? Sampling::kPlain : Sampling::kLatinHypercube;
  // The key is written only for wide runs, so its absence means false.
  join.asked.wide = asked.contains("wide") && asked.at("wide").get<bool>();
  join.lateSchedules = late.get<std::vector<std::string>>();
  join.samples = std::move(all);
  return join;
}

}  // namespace voran
