#pragma once

// Every wait of the suite ends on the event or the state it waits for. Its limit only ends a
// wait whose event never comes, so it is one that a loaded machine, or the sanitizer build,
// never reaches: a test asserts what happened, not how fast the machine is today.
inline constexpr int EventWaitMs = 60000;

// QtTest's own QTRY_* wait 5 s by default, which a hash, a peer or a child process can take on a
// busy machine: here they wait as long as every other wait of the suite.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), EventWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), EventWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), EventWaitMs)
