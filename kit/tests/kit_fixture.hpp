// A headless kit with the test resources loaded, for the kit's own tests.
#pragma once

#include <gtest/gtest.h>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "sysio/test_paths.hpp"

class HeadlessKit : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    auto set = kit::ResourceSet::from_folder(test_paths::source("kit/tests/data/resources"));
    // Stops the test at once if any resource file failed to parse, instead of letting later
    // lookups fail.
    ASSERT_TRUE(set.errors.empty());
    kit::use_resources(set);
    // The three dialogs the kit tests use are loaded up front, and field messages are turned on so
    // edits reach the queue.
    for (int id : {101, 1669, 6051}) kit::load_dialog(id);
    kit::enable_messages(kit::msg_field, true);
  }
  void TearDown() override { kit::stop(); }

  static const kit::FieldModel& f(int dialog, int id) { return kit::headless::field(dialog, id); }
  // Reads queued messages only until the model's queue is empty, so it never waits on a script.
  static std::vector<kit::Message> drain() {
    std::vector<kit::Message> out;
    while (!kit::model::queue().empty()) out.push_back(kit::next_message());
    return out;
  }
};

// Compact form of a message for sequence comparisons: "3:6111@6051", "10:6104>6111@6051", "2:6149".
inline std::string str(const kit::Message& m) {
  std::string s = std::to_string(m.type) + ":" + std::to_string(m.id);
  // The entered id is added only for field messages, and a dialog of 0, as for menu picks, adds
  // nothing.
  if (m.type == kit::msg_field) s += ">" + std::to_string(m.entered);
  if (m.dialog) s += "@" + std::to_string(m.dialog);
  return s;
}
inline std::vector<std::string> strs(const std::vector<kit::Message>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) out.push_back(str(m));
  return out;
}
