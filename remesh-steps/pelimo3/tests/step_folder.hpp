#pragma once
// The folder a pelimo3 test runs the step in: fresh for each test under the temporary folder and
// removed afterwards, with a reader of the files the step leaves there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "sysio/atomic_file.hpp"

namespace pelimo3_test {

class StepFolder : public ::testing::Test {
 protected:
  explicit StepFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file(const std::string& name) {
    std::string s;
    EXPECT_TRUE(sysio::read_file(dir / name, s, std::int64_t{1} << 30).ok()) << name;
    return s;
  }
  std::filesystem::path dir;

 private:
  std::string prefix_;
};

}  // namespace pelimo3_test
