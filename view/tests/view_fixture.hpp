// The headless kit with a main window, for the view routines' tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"

class ViewKit : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    kit::headless::set_client_size(400, 300);
    kit::select_gl_target(kit::Target{});
  }
  void TearDown() override { kit::stop(); }
};

inline void expect_near3(const std::array<float, 3>& v, std::array<float, 3> want, float tol = 1e-5f) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(v[i], want[i], tol) << "component " << i;
}
