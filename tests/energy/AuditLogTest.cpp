/*
 * Tests AuditLog's formatted appending: PrintLog formats its arguments printf-style, in the C
 * locale, into runs that each carry text, a bold flag and a colour, and it calls the changed
 * callback once per call.
 */
#include "energy/AuditLog.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {
using LogRun = AuditLog::Run;
}

TEST(AuditLog, NewFormatTakesTheLastCharacterOfTheEarlierText) {
    AuditLog log;
    int changes = 0;
    log.changed = [&] { ++changes; };
    log.PrintLog(true, AuditLog::kBlack, "head\n");
    log.PrintLog(false, AuditLog::kDarkBlue, "%s [%d]\n", "block", 3);
    log.PrintLog(false, AuditLog::kDarkBlue, "more\n");
    // A multi-byte last character moves whole.
    log.PrintLog(true, AuditLog::kRed, "°");
    log.PrintLog(true, AuditLog::kDarkGreen, "ok");
    // A run with a new format takes the earlier text's last character with it. head gives its
    // newline to the blue run, more gives its newline to the red run, and the red run's last
    // character then moves whole into the green run.
    EXPECT_EQ(log.Runs(), (std::vector<LogRun>{{"head", true, AuditLog::kBlack},
                                               {"\nblock [3]\nmore", false, AuditLog::kDarkBlue},
                                               {"\n", true, AuditLog::kRed},
                                               {"°ok", true, AuditLog::kDarkGreen}}));
    EXPECT_EQ(log.PlainText(), "head\nblock [3]\nmore\n°ok");
    // Five PrintLog calls give five notifications.
    EXPECT_EQ(changes, 5);
    log.Clear();
    EXPECT_TRUE(log.Empty());
}

TEST(AuditLog, FormatsInTheCLocaleAndRefusesMismatchedConversions) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // The test needs an Italian locale, whose decimal separator is a comma; the log must still
    // print 0.471 with a point.
    ASSERT_NE(std::setlocale(LC_ALL, "it_IT.UTF-8"), nullptr) << "it_IT.UTF-8 must be installed";
    AuditLog log;
    log.PrintLog(false, AuditLog::kBlack, "U [%.3f]", 0.4706);
    // A translated text asking for a string where a number comes is shown
    // as it stands, not read past its arguments.
    log.PrintLog(false, AuditLog::kBlack, " %s", 1.5);
    // The locale is restored before the check, so a failing expectation cannot leave the Italian
    // locale to later tests.
    std::setlocale(LC_ALL, saved.c_str());
    // A %s given a double is printed as written, and the %.3f value is rounded to 0.471.
    EXPECT_EQ(log.PlainText(), "U [0.471] %s");
}
