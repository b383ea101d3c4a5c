#pragma once
// The test name of a case of a parameter table: the letters and digits of its description.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

inline std::string caseNameFrom(const char* description) {
  std::string name;
  for (const char* p = description; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

// For INSTANTIATE_TEST_SUITE_P over a table whose cases have a `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return caseNameFrom(info.param.name);
}
