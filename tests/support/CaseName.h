#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

// A name gtest accepts for a case: letters and digits kept, every other
// character made "_".
inline std::string caseName(std::string text)
{
    for (char& ch : text) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return text;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for case rows that carry
// their own name in a field `name`.
struct NameField {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return caseName(std::string(info.param.name));
    }
};

} // namespace testsupport
