#pragma once
// A case on file for the wizard's scenarios: the shared full case (two programmes, tool 1 moving) as
// Work/<stem>.i3d with a synthetic model of three objects and two tools as Work/<stem>.dat, and the way
// through Open and Next to one of the wizard's steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../casefiles/tests/case_fixture.hpp"
#include "casefiles/casefiles.hpp"
#include "scenario/program.hpp"
#include "synthetic_model.hpp"

namespace model_case {

// `adjust` may change the case data, whose object table is already the model's, before both files are
// written.
inline void write(scenario::Program& p, const std::string& stem,
                  const std::function<void(core::CaseData&)>& adjust = {}) {
  p.write_file("Work/first.tab", case_fixture::first_tab);
  p.write_file("Work/second.tab", case_fixture::second_tab);
  case_fixture::FullCase f = case_fixture::full_case(p.path("Work"));
  bench_gen::ModelSpec spec;
  spec.n = 3;
  spec.objects = 3;
  spec.tools = 2;
  bench_gen::SyntheticModel m = bench_gen::make_model(spec);
  core::CaseData& c = f.c;
  c.objects.category_name = m.objects.category_name;
  c.objects.object_name = m.objects.object_name;
  c.objects.layer_links = m.objects.layer_links;
  c.objects.object_origin = m.objects.object_origin;
  c.objects.join_partner = m.objects.join_partner;
  if (adjust) adjust(c);
  casefiles::ModelCaseValues values;
  values.time_step = 0.002f;
  values.tool_count = 2;
  f.s.program_folder = p.app().program.program_directory;
  const std::string data = p.path("Work/" + stem + ".i3d"), model = p.path("Work/" + stem + ".dat");
  ASSERT_EQ(casefiles::write_input_file(data, c, f.t, f.s), 0) << (p.boxes().empty() ? "" : p.boxes().back().text);
  const formats::Outcome o = casefiles::write_model_file(model, m.mesh, c.objects, m.node_connections, values);
  ASSERT_TRUE(o.ok()) << o.detail;
}

// Open (the case has no results, so Edit follows), then Next up to `step` (1 to 5).
inline void open_to_step(scenario::Program& p, const std::string& stem, int step) {
  struct Step {
    int dialog, next;
  };
  static constexpr Step steps[] = {{6001, 6012}, {111, 1585}, {120, 1636}, {6051, 6054}, {1666, 0}};
  p.answer_file(p.path("Work/" + stem + ".i3d"));
  p.menu(6150);
  for (int k = 0; k < step; ++k) {
    ASSERT_TRUE(p.shown(steps[k].dialog)) << "step " << k + 1;
    if (k + 1 < step) p.click(steps[k].dialog, steps[k].next);
  }
}

}  // namespace model_case
