// What the plug-in tests expect of the errors raised in the host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHarness.h"

inline void expectRaised(const std::vector<RaisedError>& errors, const std::wstring& message,
                         const std::wstring& location) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].severity, 1);
    EXPECT_EQ(errors[0].message, message);
    EXPECT_EQ(errors[0].location, location);
}

// For R's own messages, which may carry more after what the test looks for.
inline void expectRaisedStartingWith(const std::vector<RaisedError>& errors,
                                     const std::wstring& start, const std::wstring& location) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].severity, 1);
    EXPECT_EQ(errors[0].message.substr(0, start.size()), start)
        << std::string(errors[0].message.begin(), errors[0].message.end());
    EXPECT_EQ(errors[0].location, location);
}

// The close script fails while the R package is not installed where R looks for it; that
// is reported by R_terminate and is no concern of the test at hand.
inline void expectNothingButTheCloseScript(const std::vector<RaisedError>& errors) {
    for (const RaisedError& e : errors) {
        EXPECT_EQ(e.location, L"R_terminate") << std::string(e.message.begin(), e.message.end());
        EXPECT_NE(e.message.find(L"vorpa4r"), std::wstring::npos);
    }
}
